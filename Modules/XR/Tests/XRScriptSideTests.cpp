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
#include "ScriptAPI/XR/XRRecords.h"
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

// The subsystem module's bookkeeping methods, as the script side has them.
struct Bookkeeping
{
    static void ClearDescriptors() { Seen().push_back("ClearManagedDescriptors"); }
    static void InitializeDescriptor(intptr_t native, Tarvik::Object* object)
    {
        Seen().push_back("InitializeManagedDescriptor " + std::to_string(native) + " " + NameOf(object));
    }
    static void ClearInstances() { Seen().push_back("ClearManagedInstances"); }
    static void InitializeInstance(intptr_t native, Tarvik::Object* object)
    {
        Seen().push_back("InitializeManagedInstance " + std::to_string(native) + " " + NameOf(object));
    }
    static void ReloadStarted() { Seen().push_back("ReloadSubsystemsStarted"); }
    static void ReloadCompleted() { Seen().push_back("ReloadSubsystemsCompleted"); }
    // Methods of the table that the engine does not call.
    static void Unused() {}
};

// The table's other required classes and event methods, so that its build finds everything it requires; an
// event seen is recorded by its class's name.
#define XR_SCRIPT_TEST_CLASS(Name)                                                                                     \
    class Name : public Tarvik::Object                                                                                 \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Tarvik::Object)                                                                             \
                                                                                                                       \
    public:                                                                                                            \
        void Event() { Seen().push_back(#Name); }                                                                      \
    };
XR_SCRIPT_TEST_CLASS(Descriptors)
XR_SCRIPT_TEST_CLASS(Instances)
XR_SCRIPT_TEST_CLASS(Manager)
XR_SCRIPT_TEST_CLASS(ExampleDescriptor)
XR_SCRIPT_TEST_CLASS(Camera)
XR_SCRIPT_TEST_CLASS(Depth)
XR_SCRIPT_TEST_CLASS(Display)
XR_SCRIPT_TEST_CLASS(Mesh)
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

class PlaneSubsystem : public Tarvik::Object
{
    TARVIK_CLASS(PlaneSubsystem, Tarvik::Object)

public:
    void Added(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"added", plane.value}); }
    void Updated(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"updated", plane.value}); }
    void Removed(BoundedPlaneValue plane) { xrtest::Events().planes.push_back({"removed", plane.value}); }
};

class ReferencePointSubsystem : public Tarvik::Object
{
    TARVIK_CLASS(ReferencePointSubsystem, Tarvik::Object)

public:
    void Updated(ReferencePointValue point, int32_t previousState, PoseValue previousPose)
    {
        xrtest::Events().referencePoints.push_back({point.value, previousState, previousPose.value});
    }
};

class SessionSubsystem : public Tarvik::Object
{
    TARVIK_CLASS(SessionSubsystem, Tarvik::Object)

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
using xrscripttest::Bookkeeping;
TARVIK_REGISTER(xrscripttest::Descriptors, XR_IMAGE, XR_EXPERIMENTAL, "Internal_SubsystemDescriptors")
{
    r.Method("Internal_ClearManagedDescriptors", &Bookkeeping::ClearDescriptors);
    r.Method("Internal_InitializeManagedDescriptor", &Bookkeeping::InitializeDescriptor);
    r.Method("Internal_AddDescriptor", &Bookkeeping::Unused);
}
TARVIK_REGISTER(xrscripttest::Instances, XR_IMAGE, XR_EXPERIMENTAL, "Internal_SubsystemInstances")
{
    r.Method("Internal_ClearManagedInstances", &Bookkeeping::ClearInstances);
    r.Method("Internal_InitializeManagedInstance", &Bookkeeping::InitializeInstance);
    r.Method("Internal_RemoveInstanceByPtr", &Bookkeeping::Unused);
}
TARVIK_REGISTER(xrscripttest::Manager, XR_IMAGE, XR_EXPERIMENTAL, "SubsystemManager")
{
    r.Method("Internal_ReloadSubsystemsStarted", &Bookkeeping::ReloadStarted);
    r.Method("Internal_ReloadSubsystemsCompleted", &Bookkeeping::ReloadCompleted);
}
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
    }
    void TearDown() override
    {
        Manager().DestroyAllSubsystems();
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
    const std::vector<std::string> reload = {"ReloadSubsystemsStarted", "ClearManagedInstances",
                                             "ClearManagedDescriptors", "ReloadSubsystemsCompleted"};
    std::vector<std::string> twice = reload;
    twice.insert(twice.end(), reload.begin(), reload.end());
    EXPECT_EQ(twice, Seen());

    // The script call that builds the descriptors: none for the input kind (no class in the table) nor for the
    // managed provider.
    Seen().clear();
    Call<SubsystemManager_StaticConstructScriptingClassMap_Function>(
        "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap")();
    EXPECT_EQ(
        (std::vector<std::string>{"ClearManagedDescriptors", "InitializeManagedDescriptor " + Address(Descriptor("e")) +
                                                                 " XRExampleSubsystemDescriptor"}),
        Seen());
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
    Seen().clear();
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("e")));
    EXPECT_TRUE(Seen().empty());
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
    Seen().clear();
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    EXPECT_EQ("Shutdown e", provider.calls.back());
    EXPECT_EQ((std::vector<std::string>{"ClearManagedInstances", "ClearManagedDescriptors",
                                        "InitializeManagedDescriptor " + Address(Descriptor("e")) +
                                            " XRExampleSubsystemDescriptor"}),
              Seen());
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
