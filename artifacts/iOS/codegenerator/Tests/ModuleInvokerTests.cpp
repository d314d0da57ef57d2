// The feature modules' invokers: each hands its arguments to its script method in order, and answers, reports
// or hands back the script's exception as its caller asked.
#include "artifacts/iOS/codegenerator/Tests/ModuleTableTest.h"

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include "Tarvik/Exception.h"

#include <functional>
#include <string>
#include <vector>

namespace moduletabletests
{
namespace
{
const XRScriptingClasses& XR()
{
    return XRScriptingClasses::Get();
}

ScriptingObjectPtr Script(Tarvik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

std::string ExceptionText(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    return reinterpret_cast<Tarvik::Exception*>(exception)->GetMessage()->ToUtf8();
}

class ModuleInvokerTest : public ModuleTableTest
{
protected:
    void SetUp() override
    {
        ModuleTableTest::SetUp();
        // The XR module's assembly is the engine's own script side: its invokers are checked on an image of
        // recording methods under another name.
        std::vector<std::string> assemblies;
        for (const TableUnderTest& table : AllTables())
        {
            std::string name = table.assembly;
            if (table.name == std::string("XR"))
            {
                name += ".Invokers";
                MakeTestImage(name, table.expected, table.ownMethods, nullptr);
            }
            assemblies.push_back(name);
        }
        OpenAssemblies(assemblies);
    }
    // The script object of a native subsystem, made from its class entry (a plain image object when the entry
    // is null) and held as the subsystem holds it.
    ScriptingGCHandle& Subsystem(ScriptingClassPtr klass, int32_t tag)
    {
        ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : Script(NewTagged(tag));
        reinterpret_cast<ImageObject*>(object)->tag = tag;
        m_Handle.AcquireStrong(object);
        return m_Handle;
    }
    void TearDown() override
    {
        m_Handle.Release();
        ModuleTableTest::TearDown();
    }

    ScriptingGCHandle m_Handle;
};
} // namespace

TEST_F(ModuleInvokerTest, EveryInvokerHandsItsArgumentsToItsMethodInOrder)
{
    ImageObject* callback = NewTagged(1);
    ImageObject* descriptor = NewTagged(6);
    TestPlane plane{42, 2.5f};
    TestPlane point{77, 0.0f};
    TestPose pose{1.5f, -2.0f, 3.25f};
    ScriptingObjectPtr type = ScriptingClassGetSystemType(ScriptingObjectGetClass(Script(callback)));
    struct Case
    {
        std::function<void(ScriptingExceptionPtr*)> invoke;
        std::string seen;
    };
    const std::vector<Case> cases = {
        {[](ScriptingExceptionPtr* e) { Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(e); },
         "ClearManagedDescriptors()"},
        {[&](ScriptingExceptionPtr* e)
         {
             Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(reinterpret_cast<void*>(96),
                                                                                       Script(descriptor), e);
         },
         "InitializeManagedDescriptor(96,#6)"},
        {[](ScriptingExceptionPtr* e) { Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(e); },
         "ClearManagedInstances()"},
        {[&](ScriptingExceptionPtr* e)
         {
             Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(reinterpret_cast<void*>(128),
                                                                                   Script(descriptor), e);
         },
         "InitializeManagedInstance(128,#6)"},
        {[](ScriptingExceptionPtr* e) { Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(e); },
         "ReloadSubsystemsStarted()"},
        {[](ScriptingExceptionPtr* e) { Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(e); },
         "ReloadSubsystemsCompleted()"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(Subsystem(XR().xrCameraSubsystem, 10), e); },
         "FrameReceived(#10)"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(Subsystem(XR().xrDepthSubsystem, 11), e); },
         "PointCloudUpdated(#11)"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(Subsystem(XR().xrPlaneSubsystem, 12), &plane, e); },
         "PlaneAdded(#12,42,2.5)"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(Subsystem(XR().xrPlaneSubsystem, 13), &plane, e); },
         "PlaneRemoved(#13,42,2.5)"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(Subsystem(XR().xrPlaneSubsystem, 14), &plane, e); },
         "PlaneUpdated(#14,42,2.5)"},
        {[&](ScriptingExceptionPtr* e)
         {
             Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(
                 Subsystem(XR().xrReferencePointSubsystem, 15), &point, 2, &pose, e);
         },
         "ReferencePointUpdated(#15,77,2,1.5,-2,3.25)"},
        {[&](ScriptingExceptionPtr* e)
         { Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(Subsystem(XR().xrSessionSubsystem, 16), 1, e); },
         "TrackingStateChanged(#16,1)"},
    };
    // With and without the caller's slot: the method runs once with the same arguments.
    for (bool withSlot : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.seen);
            SeenCalls().clear();
            ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(callback);
            c.invoke(withSlot ? &exception : nullptr);
            EXPECT_EQ(std::vector<std::string>{c.seen}, SeenCalls());
            if (withSlot)
            {
                EXPECT_EQ(nullptr, exception);
            }
        }
    }
    // The engine's own GUI classes answer their invokers: the pass entry points store what they are given, the
    // capture and changed entry points run their hooks, the window body refuses to run outside a pass.
    using ZorvaEngine::GUIUtility;
    GUIUtility::takeCapture = Tarvik::Action<>::FromLambda([] { SeenCalls().push_back("TakeCapture()"); });
    GUIUtility::releaseCapture = Tarvik::Action<>::FromLambda([] { SeenCalls().push_back("RemoveCapture()"); });
    GUIUtility::guiChanged = Tarvik::Action<>::FromLambda([] { SeenCalls().push_back("MarkGUIChanged()"); });
    SeenCalls().clear();
    Invoke_GUIUtility_TakeCapture();
    Invoke_GUIUtility_RemoveCapture();
    Invoke_GUIUtility_MarkGUIChanged();
    EXPECT_EQ((std::vector<std::string>{"TakeCapture()", "RemoveCapture()", "MarkGUIChanged()"}), SeenCalls());
    GUIUtility::takeCapture = GUIUtility::releaseCapture = GUIUtility::guiChanged = nullptr;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(
        Invoke_GUIUtility_EndGUIFromException(Script(Tarvik::New<ZorvaEngine::GuiExitException>()), &exception));
    EXPECT_EQ(nullptr, exception);
    ZorvaEngine::GUIContent::TempText("until the pass ends");
    Invoke_GUIUtility_EndGUI(2, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(nullptr, ZorvaEngine::GUIContent::s_Text->m_Text);
    // Without a built-in skin the skin step refuses, after the skin mode and owner are stored.
    Invoke_GUIUtility_BeginGUI(0, 1234, 2, &exception);
    EXPECT_EQ(1234, GUIUtility::s_OriginalID);
    EXPECT_NE(nullptr, exception);
    exception = nullptr;
    Invoke_GUI_CallWindowDelegate(nullptr, 7, 8, nullptr, 1, 640.5f, 480.25f, nullptr, &exception);
    EXPECT_EQ("You can only call GUI functions from inside OnGUI.", ExceptionText(exception));
    m_Log->Clear();
    // The engine's own event and target attribute classes answer their invokers.
    Invoke_Event_Internal_MakeMasterEventCurrent(3);
    ASSERT_NE(nullptr, ZorvaEngine::Event::get_current());
    EXPECT_EQ(3, static_cast<GUIEvent*>(ZorvaEngine::Event::get_current()->m_Ptr)->displayIndex);
    EXPECT_EQ(-1, Invoke_GUITargetAttribute_GetGUITargetAttrValue(type, "OnGUI"));
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
}

TEST_F(ModuleInvokerTest, ARaisedExceptionLandsInTheCallersSlotUnloggedOrIsLoggedOnceWithoutOne)
{
    ScriptMethodsRaise() = true;
    ImageObject* object = NewTagged(1);
    ScriptingObjectPtr type = ScriptingClassGetSystemType(ScriptingObjectGetClass(Script(object)));

    // Int32 (the engine's own target attribute, which refuses a null type): 0 with the exception in the slot,
    // nothing logged; the same class's answer without exception comes through.
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(0, Invoke_GUITargetAttribute_GetGUITargetAttrValue(nullptr, "OnGUI", &exception));
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
    exception = nullptr;
    EXPECT_EQ(-1, Invoke_GUITargetAttribute_GetGUITargetAttrValue(type, "OnGUI", &exception));
    EXPECT_EQ(nullptr, exception);

    // The engine's capture entry point runs a hook that raises.
    ZorvaEngine::GUIUtility::takeCapture =
        Tarvik::Action<>::FromLambda([] { Tarvik::Throw<Tarvik::InvalidOperationException>("capture failed"); });

    // Without a slot each invoker's exception is logged once, as one entry.
    const std::vector<std::pair<std::function<void()>, const char*>> unslotted = {
        {[] { Invoke_GUIUtility_TakeCapture(); }, "capture failed"},
        {[&] { Invoke_GUI_CallWindowDelegate(nullptr, 1, 2, nullptr, 0, 10.0f, 20.0f, nullptr); },
         "You can only call GUI functions from inside OnGUI."},
    };
    for (const auto& [invoke, text] : unslotted)
    {
        m_Log->Clear();
        invoke();
        EXPECT_EQ(1, int(m_Log->Entries().size())) << text << "\n" << m_Log->Console();
        EXPECT_EQ(1, m_Log->Count(text)) << m_Log->Console();
    }
    // With a slot the same call logs nothing.
    m_Log->Clear();
    exception = nullptr;
    Invoke_GUIUtility_TakeCapture(&exception);
    EXPECT_EQ("capture failed", ExceptionText(exception));
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
    ZorvaEngine::GUIUtility::takeCapture = nullptr;
}

namespace
{
// An exit entry point that answers true unless the test images' methods raise, in which case it raises first.
bool EndGUIAnsweringTrue(Tarvik::Object* raised)
{
    SeenCalls().push_back("EndGUIFromException(" + std::string(raised != nullptr ? "object" : "null") + ")");
    if (ScriptMethodsRaise())
        Tarvik::Throw<Tarvik::InvalidOperationException>("could not end");
    return true;
}
} // namespace

TEST_F(ModuleInvokerTest, ABooleanInvokerWhoseMethodRaisesGivesFalse)
{
    const TableUnderTest& imgui = FindTable("IMGUI");
    const std::string image = std::string(imgui.assembly) + ".AnsweringTrue";
    MakeTestImage(image, imgui.expected,
                  {ScriptMethod{"GUIUtility", "EndGUIFromException", [](Tarvik::ClassBuilder<ImageObject>& r) {
                                    r.Method("EndGUIFromException", &EndGUIAnsweringTrue);
                                }}});
    OpenAssemblies({image});
    CleanupAllTables();
    ScriptingObjectPtr raised = Script(NewTagged(1));

    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(Invoke_GUIUtility_EndGUIFromException(raised, &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(std::vector<std::string>{"EndGUIFromException(object)"}, SeenCalls());

    // The same method raising: false with a slot or without, the exception in the slot or logged once.
    ScriptMethodsRaise() = true;
    m_Log->Clear();
    EXPECT_FALSE(Invoke_GUIUtility_EndGUIFromException(raised, &exception));
    EXPECT_EQ("could not end", ExceptionText(exception));
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
    EXPECT_FALSE(Invoke_GUIUtility_EndGUIFromException(raised));
    EXPECT_EQ(1, m_Log->Count("could not end")) << m_Log->Console();
    EXPECT_EQ(1, int(m_Log->Entries().size())) << m_Log->Console();
    EXPECT_EQ(3, int(SeenCalls().size())) << "the method ran each time";
}

TEST_F(ModuleInvokerTest, AMethodMissingFromItsTableIsNotCalled)
{
    // The assembly without the plane subsystem: its three event methods are null in the table.
    const TableUnderTest& xr = FindTable("XR");
    const std::string image = std::string(xr.assembly) + ".InvokersWithoutPlanes";
    MakeTestImage(image, xr.expected, xr.ownMethods,
                  [](const ModuleScriptingEntry& entry) { return std::string(entry.className) == "XRPlaneSubsystem"; });
    OpenAssemblies({image, FindTable("IMGUI").assembly});
    EXPECT_EQ(nullptr, XRScriptingClasses::Get().xrPlaneSubsystem_InvokePlaneAddedEvent);
    EXPECT_EQ(3, m_Log->Count("Unable to find method InvokePlane"));
    m_Log->Clear();

    TestPlane plane{1, 1.0f};
    ScriptingExceptionPtr exception = Script(NewTagged(9));
    Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(Subsystem(XR().xrPlaneSubsystem, 20), &plane, &exception);
    Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(Subsystem(XR().xrPlaneSubsystem, 21), &plane);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(SeenCalls().empty());
    // The other events of the same table still reach their methods.
    Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(Subsystem(XR().xrCameraSubsystem, 22));
    EXPECT_EQ(std::vector<std::string>{"FrameReceived(#22)"}, SeenCalls());

    // A table whose assembly is absent: nothing is called and the answers are false and 0.
    OpenAssemblies({});
    CleanupAllTables();
    m_Log->Clear();
    SeenCalls().clear();
    ScriptMethodsRaise() = true;
    exception = Script(NewTagged(9));
    EXPECT_FALSE(Invoke_GUIUtility_EndGUIFromException(nullptr, &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(0, Invoke_GUITargetAttribute_GetGUITargetAttrValue(nullptr, "OnGUI"));
    Invoke_GUIUtility_TakeCapture();
    EXPECT_TRUE(SeenCalls().empty());
    // Only the table's build spoke: one line per required entry.
    EXPECT_EQ(13, m_Log->Count("Unable to find"));
    EXPECT_EQ(13, int(m_Log->Entries().size())) << m_Log->Console();
}

TEST_F(ModuleInvokerTest, AnXRSubsystemWithoutAScriptObjectIsNotToldItsEvents)
{
    TestPlane plane{3, 4.0f};
    ScriptingGCHandle empty;
    ScriptingExceptionPtr exception = Script(NewTagged(9));
    Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(empty, &plane, &exception);
    Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(empty, 2);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(SeenCalls().empty());
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();

    // A weak handle reaches its object through the runtime while it lives.
    ScriptingGCHandle weak;
    ScriptingObjectPtr object = ScriptingObjectNew(XR().xrSessionSubsystem);
    reinterpret_cast<ImageObject*>(object)->tag = 30;
    weak.AcquireWeak(object);
    Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(weak, 2);
    EXPECT_EQ(std::vector<std::string>{"TrackingStateChanged(#30,2)"}, SeenCalls());
    weak.Release();
}
} // namespace moduletabletests
