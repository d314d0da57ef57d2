// The XR module and its script side: reloads announced, the script registries kept in step, script descriptors
// and subsystems for the kinds whose script classes the module's table has, and the subsystem module's internal
// calls. The tests add a script class for the example kind's descriptor, which the module's assembly lacks.

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/Tests/XRTrackingTestSupport.h"
#include "Modules/XR/XRSubsystemBindings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "ScriptAPI/XR/Subsystems.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

namespace xrscripttest
{
// A function-local static, so the listeners and every test in the process append to one list. A
// test must clear it before relying on its content, as the fixture's SetUp does.
std::vector<std::string>& Seen()
{
    static std::vector<std::string> seen;
    return seen;
}

std::string NameOf(Tarvik::Object* object)
{
    return object != nullptr ? object->GetClass()->Name() : "null";
}

// The example kind's descriptor class, which only the tests' image has.
class ExampleDescriptor final : public ZorvaEngine::Experimental::IntegratedSubsystemDescriptor
{
    TARVIK_CLASS(ExampleDescriptor, ZorvaEngine::Experimental::IntegratedSubsystemDescriptor)
};
} // namespace xrscripttest

// The strings are what a lookup by name sees: the class appears in the XR module's assembly as
// XRExampleSubsystemDescriptor, and NameOf answers that name, not the C++ one.
TARVIK_REGISTER(xrscripttest::ExampleDescriptor, "ZorvaEngine.XRModule.dll", "ZorvaEngine.Experimental.XR",
                "XRExampleSubsystemDescriptor")
{
}

namespace
{
using namespace xrtest;
using xrscripttest::Seen;

// The script registries, the reload events and the class table are static and outlive a test. The
// fixture therefore sets up the script scope first and takes everything down again in a fixed
// order.
class XRScriptSideTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        m_Scope = new scriptingtest::CoreModuleScriptScope("XR Script Side Tests", {XRScriptingClasses::kAssembly});
        // Starts after the script scope is up, so messages from loading it are not among the
        // entries that the first test treats as failures.
        m_Log = new LogCapture();
        Seen().clear();
        using ZorvaEngine::Experimental::SubsystemManager;
        // The events are static. Each handler adds one line, so the list shows both how often and
        // in which order they were raised.
        SubsystemManager::add_reloadSubsystemsStarted(
            Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Seen().push_back("ReloadSubsystemsStarted"); }));
        SubsystemManager::add_reloadSubsystemsCompleted(
            Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Seen().push_back("ReloadSubsystemsCompleted"); }));
    }
    void TearDown() override
    {
        using ZorvaEngine::Experimental::SubsystemManager;
        // Removes the handlers of this test; left in place, they would add lines during the next
        // one.
        SubsystemManager::reloadSubsystemsStarted = SubsystemManager::reloadSubsystemsCompleted = nullptr;
        // Subsystems end while the script scope still exists, and both registries are emptied
        // before it goes, since they hold script objects.
        Manager().DestroyAllSubsystems();
        ZorvaEngine::Experimental::Internal_SubsystemInstances::Internal_ClearManagedInstances();
        ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        delete m_Log;
        delete m_Scope;
        // Comes after the scope is deleted, so that the next test does not find a class table
        // filled under an old scope.
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        XRManifestTest::TearDown();
    }
    // Finds an internal call by its full script name, the way script code is bound to it. The cast
    // checks nothing, so F must be the signature of that very entry. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    template <class F> static F* Call(const char* name)
    {
        F* function = reinterpret_cast<F*>(Tarvik::ResolveInternalCall(name));
        EXPECT_NE(nullptr, function) << name;
        return function;
    }
    // Writes the pointer as a signed decimal, the same form that ScriptDescriptors gives m_Ptr, so
    // the two can be compared as text.
    static std::string Address(const void* pointer) { return std::to_string(reinterpret_cast<intptr_t>(pointer)); }
    // The script registry's integrated descriptors as "<pointer> <class>".
    static std::vector<std::string> ScriptDescriptors()
    {
        std::vector<std::string> entries;
        auto* list = ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Integrated();
        for (int32_t i = 0; i < list->Count(); ++i)
            entries.push_back(std::to_string((*list)[i]->m_Ptr) + " " + xrscripttest::NameOf((*list)[i]));
        return entries;
    }
    static int32_t ScriptInstanceCount()
    {
        return ZorvaEngine::Experimental::Internal_SubsystemInstances::Integrated()->Count();
    }

    // Made in SetUp and deleted in TearDown in the reverse order, which must happen before the
    // base fixture comes down.
    scriptingtest::CoreModuleScriptScope* m_Scope = nullptr;
    LogCapture* m_Log = nullptr;
};

TEST_F(XRScriptSideTest, EachReloadIsAnnouncedOnceAndScriptDescriptorsComeOnlyForKnownClasses)
{
    ASSERT_TRUE(IsXRScriptingAvailable());
    // Three descriptors cover the cases: e has a script class in the tests' image, i is of a kind
    // without one, and m belongs to a library with managed providers.
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}], \"inputs\": [{\"id\": \"i\"}]"));
    WriteManifest("m", Manifest("M", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"m\"}]"));
    const std::vector<std::string> first = Reload();
    const std::vector<std::string> second = Reload();
    EXPECT_EQ(first, second);
    const std::vector<std::string> reload = {"ReloadSubsystemsStarted", "ReloadSubsystemsCompleted"};
    std::vector<std::string> twice = reload;
    twice.insert(twice.end(), reload.begin(), reload.end());
    // Two reloads must give started, completed, started, completed. The exact list rules out a
    // doubled announcement as well as a second start before the first completion.
    EXPECT_EQ(twice, Seen());
    // Reloading alone builds no script descriptors; they appear only after the call below.
    EXPECT_TRUE(ScriptDescriptors().empty());

    // The script call that builds the descriptors: none for the input kind (no class in the table) nor for the
    // managed provider.
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    // Of e, i and m only e may appear, tied to its native descriptor by address.
    const std::vector<std::string> example = {Address(Descriptor("e")) + " XRExampleSubsystemDescriptor"};
    EXPECT_EQ(example, ScriptDescriptors());
    // Built again, not added to.
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    EXPECT_EQ(example, ScriptDescriptors());
    // Leaving out i and m must also be silent, so any message logged during the test is a failure.
    for (const LogCapture::Entry& entry : m_Log->Entries())
        ADD_FAILURE() << entry.message;
}

TEST_F(XRScriptSideTest, ASubsystemWithoutAScriptClassGetsNoScriptObject)
{
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.Record();
    Manager().RegisterLifecycleProvider("P", "e", &record);
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("e")));
    EXPECT_EQ(0, ScriptInstanceCount());
    // The reason for the zero above: the tests add a script class for the descriptor only, so the
    // table's slot for the subsystem class stays null while the native subsystem is created all
    // the same.
    EXPECT_EQ(nullptr, XRScriptingClasses::Get().xrExampleSubsystem);
}

TEST_F(XRScriptSideTest, TheDomainsUnloadEndsTheSubsystemsAndRemakesTheDescriptors)
{
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.Record();
    Manager().RegisterLifecycleProvider("P", "e", &record);
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("e")));
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    // The list object is fetched once and read again after the unload, so the test also relies on
    // its entries being replaced inside the same list.
    auto* descriptors = ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Integrated();
    ASSERT_EQ(1, descriptors->Count());
    ZorvaEngine::Experimental::IntegratedSubsystemDescriptor* before = (*descriptors)[0];
    // Raises only the notification. The domain itself stays up, which is why the old descriptor
    // can still be looked at afterwards.
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    // The subsystem has to end through its provider, not just vanish from the manager's list.
    EXPECT_EQ("Shutdown e", provider.calls.back());
    EXPECT_EQ(0, ScriptInstanceCount());
    // The old script descriptor let go of its pointer; a new one holds it.
    EXPECT_EQ(0, before->m_Ptr);
    EXPECT_EQ(std::vector<std::string>{Address(Descriptor("e")) + " XRExampleSubsystemDescriptor"},
              ScriptDescriptors());
    // Equal text would not be enough here, as a reused object would print the same address and
    // class; the identity check shows that a new object was made.
    EXPECT_NE(before, (*descriptors)[0]);
}

TEST_F(XRScriptSideTest, SetHandleBindsTheScriptObjectAndRefusesAMissingSelf)
{
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.Record();
    Manager().RegisterLifecycleProvider("P", "e", &record);
    XRSubsystem* subsystem = Manager().CreateSubsystem(*Descriptor("e"));
    ASSERT_NE(nullptr, subsystem);
    auto* setHandle =
        Call<IntegratedSubsystem_SetHandle_Function>("ZorvaEngine.Experimental.IntegratedSubsystem::SetHandle");
    // Its own native pointer is null, which does not matter: as the second argument it is only an
    // object whose identity can be checked.
    ScriptingObjectPtr bound = scriptingtest::NewWrapper(nullptr);
    // Two ways of having no self: no object at all, and an object whose native pointer is null.
    // Both must raise the same exception.
    for (ScriptingObjectPtr self : {ScriptingObjectPtr(nullptr), scriptingtest::NewWrapper(nullptr)})
    {
        try
        {
            setHandle(self, bound);
            ADD_FAILURE() << "no exception raised";
        }
        catch (const Tarvik::ThrownException& thrown)
        {
            auto* argumentNull = thrown.As<Tarvik::ArgumentNullException>();
            ASSERT_NE(nullptr, argumentNull);
            EXPECT_EQ("_zorva_self", argumentNull->GetParamName()->ToUtf8());
        }
    }
    // The two refused calls must not have bound anything.
    EXPECT_TRUE(subsystem->scriptHandle.IsEmpty());
    setHandle(scriptingtest::NewWrapper(subsystem), bound);
    // A weak handle does not keep the script object alive, so the native side can find it without
    // owning it.
    EXPECT_EQ(kGCHandleWeak, subsystem->scriptHandle.GetKind());
    EXPECT_EQ(bound, subsystem->scriptHandle.Resolve());
}

TEST_F(XRScriptSideTest, TheSingleReportCallSendsTheIdAlone)
{
    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    Call<SubsystemManager_ReportSingleSubsystemAnalytics_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics")(
        reinterpret_cast<ScriptingStringPtr>(Tarvik::String::New("oculus-display")));
    // Compares the whole list, so a second event or any field beside the id would fail.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"xrSubsystemInfo", "{\"id\":\"oculus-display\"}"}}),
              analytics.events);
}
} // namespace
