// The XR module and its script side: the invokers around a reload, script descriptors and subsystems for the
// kinds whose script classes the module's table has, and the subsystem module's internal calls. The module's
// assembly is a small image of the tests' own, with a script class for the example kind's descriptor only
// and tracking kinds' subsystem classes whose events record what they receive (XRTrackingTestSupport.h).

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
std::vector<std::string>& Seen()
{
    static std::vector<std::string> seen;
    return seen;
}

std::string NameOf(Tarvik::Object* object)
{
    return object != nullptr ? object->GetClass()->Name() : "null";
}

// The table's other required classes and event methods, so that its build finds everything it requires; an
// event seen is recorded by its class's name.
#define XR_SCRIPT_TEST_CLASS(Name, Base)                                                                               \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Base)                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        void Event() { Seen().push_back(#Name); }                                                                      \
    };
using ZorvaEngine::Experimental::IntegratedSubsystem;
using ZorvaEngine::Experimental::IntegratedSubsystemDescriptor;
XR_SCRIPT_TEST_CLASS(ExampleDescriptor, IntegratedSubsystemDescriptor)
XR_SCRIPT_TEST_CLASS(Camera, IntegratedSubsystem)
XR_SCRIPT_TEST_CLASS(Depth, IntegratedSubsystem)
XR_SCRIPT_TEST_CLASS(Display, IntegratedSubsystem)
XR_SCRIPT_TEST_CLASS(Mesh, IntegratedSubsystem)
#undef XR_SCRIPT_TEST_CLASS

// The tracking kinds' records as their events pass them.
struct BoundedPlaneValue
{
    TARVIK_STRUCT(BoundedPlaneValue)
    BoundedPlane value;
};
struct ReferencePointValue
{
    TARVIK_STRUCT(ReferencePointValue)
    ::ReferencePoint value;
};
struct PoseValue
{
    TARVIK_STRUCT(PoseValue)
    Pose value;
};

class PlaneSubsystem : public IntegratedSubsystem
{
    TARVIK_CLASS(PlaneSubsystem, IntegratedSubsystem)

public:
    void Added(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"added", plane.value}); }
    void Updated(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"updated", plane.value}); }
    void Removed(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"removed", plane.value}); }
};

class ReferencePointSubsystem : public IntegratedSubsystem
{
    TARVIK_CLASS(ReferencePointSubsystem, IntegratedSubsystem)

public:
    void Updated(ReferencePointValue point, int32_t previousState, PoseValue previousPose)
    {
        xrtest::Events().referencePoints.push_back({point.value, previousState, previousPose.value});
    }
};

class SessionSubsystem : public IntegratedSubsystem
{
    TARVIK_CLASS(SessionSubsystem, IntegratedSubsystem)

public:
    void Changed(int32_t state) { xrtest::Events().trackingStates.push_back(state); }
};
// "InvokeMeshReadyDelegate <status> <attributes> <mesh or null> <id words>", when the request's callback is
// not null.
void MeshReady(ZorvaEngine::Experimental::XR::MeshGenerationResult result, Tarvik::Object* onComplete)
{
    if (onComplete == nullptr)
        return;
    Seen().push_back("InvokeMeshReadyDelegate " + std::to_string(int32_t(result.m_Status)) + " " +
                     std::to_string(uint32_t(result.m_Attributes)) + " " + (result.m_Mesh != nullptr ? "mesh" : "null") +
                     " " + std::to_string(result.m_MeshId.m_SubId1) + ":" + std::to_string(result.m_MeshId.m_SubId2));
}
} // namespace xrscripttest

#define XR_IMAGE "ZorvaEngine.XRModule.dll"
#define XR_EXPERIMENTAL "ZorvaEngine.Experimental"
#define XR_KINDS "ZorvaEngine.Experimental.XR"
TARVIK_REGISTER(xrscripttest::ExampleDescriptor, XR_IMAGE, XR_KINDS, "XRExampleSubsystemDescriptor") {}
TARVIK_REGISTER(xrscripttest::Camera, XR_IMAGE, XR_KINDS, "XRCameraSubsystem")
{
    r.Method("InvokeFrameReceivedEvent", &xrscripttest::Camera::Event);
}
TARVIK_REGISTER(xrscripttest::Depth, XR_IMAGE, XR_KINDS, "XRDepthSubsystem")
{
    r.Method("InvokePointCloudUpdatedEvent", &xrscripttest::Depth::Event);
}
TARVIK_REGISTER(xrscripttest::Display, XR_IMAGE, XR_KINDS, "XRDisplaySubsystem")
{
    r.Method("InvokeDisplayFocusChanged", &xrscripttest::Display::Event);
}
TARVIK_REGISTER(xrscripttest::Mesh, XR_IMAGE, XR_KINDS, "XRMeshSubsystem")
{
    r.Method("InvokeMeshReadyDelegate", &xrscripttest::MeshReady);
}
TARVIK_REGISTER(xrscripttest::BoundedPlaneValue, XR_IMAGE, XR_KINDS, "BoundedPlane") {}
TARVIK_REGISTER(xrscripttest::ReferencePointValue, XR_IMAGE, XR_KINDS, "ReferencePoint") {}
TARVIK_REGISTER(xrscripttest::PoseValue, XR_IMAGE, "XRTests", "PoseValue") {}
TARVIK_REGISTER(xrscripttest::PlaneSubsystem, XR_IMAGE, XR_KINDS, "XRPlaneSubsystem")
{
    r.Method("InvokePlaneAddedEvent", &xrscripttest::PlaneSubsystem::Added);
    r.Method("InvokePlaneRemovedEvent", &xrscripttest::PlaneSubsystem::Removed);
    r.Method("InvokePlaneUpdatedEvent", &xrscripttest::PlaneSubsystem::Updated);
}
TARVIK_REGISTER(xrscripttest::ReferencePointSubsystem, XR_IMAGE, XR_KINDS, "XRReferencePointSubsystem")
{
    r.Method("InvokeReferencePointUpdatedEvent", &xrscripttest::ReferencePointSubsystem::Updated);
}
TARVIK_REGISTER(xrscripttest::SessionSubsystem, XR_IMAGE, XR_KINDS, "XRSessionSubsystem")
{
    r.Method("InvokeTrackingStateChangedEvent", &xrscripttest::SessionSubsystem::Changed);
}
#undef XR_IMAGE
#undef XR_EXPERIMENTAL
#undef XR_KINDS

namespace
{
using namespace xrtest;
using xrscripttest::Seen;

class XRScriptSideTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        m_Scope = new scriptingtest::CoreModuleScriptScope("XR Script Side Tests", {XRScriptingClasses::kAssembly});
        m_Log = new LogCapture();
        Seen().clear();
        using ZorvaEngine::Experimental::SubsystemManager;
        SubsystemManager::add_reloadSubsystemsStarted(
            Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Seen().push_back("ReloadSubsystemsStarted"); }));
        SubsystemManager::add_reloadSubsystemsCompleted(
            Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] { Seen().push_back("ReloadSubsystemsCompleted"); }));
    }
    void TearDown() override
    {
        using ZorvaEngine::Experimental::SubsystemManager;
        SubsystemManager::reloadSubsystemsStarted = SubsystemManager::reloadSubsystemsCompleted = nullptr;
        Manager().DestroyAllSubsystems();
        ZorvaEngine::Experimental::Internal_SubsystemInstances::Internal_ClearManagedInstances();
        ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
        delete m_Log;
        delete m_Scope;
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        XRManifestTest::TearDown();
    }
    template <class F> static F* Call(const char* name)
    {
        F* function = reinterpret_cast<F*>(Tarvik::ResolveInternalCall(name));
        EXPECT_NE(nullptr, function) << name;
        return function;
    }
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

    scriptingtest::CoreModuleScriptScope* m_Scope = nullptr;
    LogCapture* m_Log = nullptr;
};

TEST_F(XRScriptSideTest, EachReloadIsAnnouncedOnceAndScriptDescriptorsComeOnlyForKnownClasses)
{
    ASSERT_TRUE(IsXRScriptingAvailable());
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}], \"inputs\": [{\"id\": \"i\"}]"));
    WriteManifest("m", Manifest("M", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"m\"}]"));
    const std::vector<std::string> first = Reload();
    const std::vector<std::string> second = Reload();
    EXPECT_EQ(first, second);
    const std::vector<std::string> reload = {"ReloadSubsystemsStarted", "ReloadSubsystemsCompleted"};
    std::vector<std::string> twice = reload;
    twice.insert(twice.end(), reload.begin(), reload.end());
    EXPECT_EQ(twice, Seen());
    EXPECT_TRUE(ScriptDescriptors().empty());

    // The script call that builds the descriptors: none for the input kind (no class in the table) nor for the
    // managed provider.
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    const std::vector<std::string> example = {Address(Descriptor("e")) + " XRExampleSubsystemDescriptor"};
    EXPECT_EQ(example, ScriptDescriptors());
    // Built again, not added to.
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    EXPECT_EQ(example, ScriptDescriptors());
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
    auto* descriptors = ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Integrated();
    ASSERT_EQ(1, descriptors->Count());
    ZorvaEngine::Experimental::IntegratedSubsystemDescriptor* before = (*descriptors)[0];
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    EXPECT_EQ("Shutdown e", provider.calls.back());
    EXPECT_EQ(0, ScriptInstanceCount());
    // The old script descriptor let go of its pointer; a new one holds it.
    EXPECT_EQ(0, before->m_Ptr);
    EXPECT_EQ(std::vector<std::string>{Address(Descriptor("e")) + " XRExampleSubsystemDescriptor"},
              ScriptDescriptors());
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
    ScriptingObjectPtr bound = scriptingtest::NewWrapper(nullptr);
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
    EXPECT_TRUE(subsystem->scriptHandle.IsEmpty());
    setHandle(scriptingtest::NewWrapper(subsystem), bound);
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
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"xrSubsystemInfo", "{\"id\":\"oculus-display\"}"}}),
              analytics.events);
}
} // namespace
