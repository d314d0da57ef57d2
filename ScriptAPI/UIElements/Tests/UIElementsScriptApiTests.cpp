// The retained-mode UI module's script side: layout nodes given back to the layout kit once, the kit's measure
// and baseline questions answered by the script node's functions, the renderer's notification lists, and
// render buffers given back to the graphics device.
#include "Platform/Yoga/LayoutKit.h"
#include "Runtime/Export/UIElements/UIElementsBindings.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "ScriptAPI/UIElements/LayoutNode.h"
#include "ScriptAPI/UIElements/Native.h"
#include "ScriptAPI/UIElements/Utility.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClassProxies.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uielementsscripts
{
// A node's settings of its own.
class FineSettings final : public Tarvik::Object, public ZorvaEngine::Yoga::ILayoutSettings
{
    TARVIK_CLASS(FineSettings, Tarvik::Object)

public:
    // The value differs from the shared default's 1.0, so a test can tell which source answered.
    float get_pointScaleFactor() override { return 2.5f; }
};
} // namespace uielementsscripts

TARVIK_REGISTER(uielementsscripts::FineSettings, "UIElementsScriptTests.dll", "UIElementsTests", "FineSettings")
{
    // The registration names the interface as well as the C++ base list, so the script class is
    // known to implement it.
    r.Implements<ZorvaEngine::Yoga::ILayoutSettings>();
    r.Method("get_pointScaleFactor", &uielementsscripts::FineSettings::get_pointScaleFactor);
}

namespace uielementsscripts
{
namespace
{
using namespace ZorvaEngine::Yoga;
using ZorvaEngine::UIElements::UIR::Utility;

// Addresses in the order they were given back. It stands outside the fixture because the counting
// function is a plain function with no object to write to; SetUp empties it for each test.
std::vector<void*> s_FreedNodes;

// Notes the address and then calls the real binding, so the node is truly freed and the live count
// in TearDown still balances.
void CountedNodeFree(::Yoga::Node* node)
{
    s_FreedNodes.push_back(node);
    Native_CUSTOM_YGNodeFreeInternal(node);
}

// Gives the raised exception's full class name, or an empty string when there is none, so that a
// failed comparison with "" prints what was raised.
std::string Raised(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    return reinterpret_cast<Tarvik::Exception*>(exception)->GetClass()->FullName();
}

class UIElementsScriptTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "UIElements Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kUIElementsModuleImage});
        // Before the wrapper's first call, so that its cache slot keeps the counting function.
        Tarvik::AddInternalCall("ZorvaEngine.Yoga.Native::YGNodeFreeInternal", &CountedNodeFree);
        s_FreedNodes.clear();
        // Taken once the script domain is up, so only nodes made by the test itself can shift the
        // balance checked in TearDown.
        m_LiveBefore = ::Yoga::GetLiveNodeCount();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        // The lists are class statics and would outlive the test, while the handlers capture the
        // test's locals by reference. They are emptied before the script scope in which those
        // handlers were made goes away.
        Utility::resourcesRecreated = nullptr;
        Utility::engineUpdate = nullptr;
        Utility::flushPending = nullptr;
        m_Scripts.reset();
        EXPECT_EQ(m_LiveBefore, ::Yoga::GetLiveNodeCount()) << "every node made was freed";
        LoadingEngineTest::TearDown();
    }

    // A script node over a new kit node, tied to it as a node's maker ties them.
    LayoutNode* NewBoundNode()
    {
        // Links the pair in both directions: the script node holds the native address, and the
        // native node is bound to the script object so the kit can reach its functions. The caller
        // must finalise the node, or the live count in TearDown is off by one.
        LayoutNode* node = Tarvik::New<LayoutNode>();
        ::Yoga::Node* native = ::Yoga::NewNode();
        EXPECT_NE(nullptr, native);
        node->nativeNode = native;
        BindLayoutNodeToScript(native, reinterpret_cast<ScriptingObjectPtr>(node));
        return node;
    }
    static MeasureFunction* Measures(LayoutSize size)
    {
        return MeasureFunction::FromLambda<MeasureFunction>([size](LayoutNode*, float, int32_t, float, int32_t)
                                                            { return size; });
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    size_t m_LiveBefore = 0;
};

TEST_F(UIElementsScriptTest, AZeroHandleIsNeverPassedOnAndAFinalisedNodeFreesItsNativeNodeOnce)
{
    Native::YGNodeFree(nullptr);
    EXPECT_TRUE(s_FreedNodes.empty());

    LayoutNode* node = NewBoundNode();
    // Kept aside because Finalize clears the field, and the list is compared with the address
    // afterwards.
    void* native = node->nativeNode;
    node->Finalize();
    EXPECT_EQ(nullptr, node->nativeNode);
    node->Finalize(); // the collector's own run after an explicit one finds nothing
    EXPECT_EQ((std::vector<void*>{native}), s_FreedNodes);

    // A node that never had a native node finalises without a call.
    Tarvik::New<LayoutNode>()->Finalize();
    // Still the one entry from the bound node above: the null address stops the free before the
    // counted function.
    EXPECT_EQ(1u, s_FreedNodes.size());
}

// The entries as the layout calls them: by name, with the node and the address of its answer.
TEST_F(UIElementsScriptTest, TheEntriesWriteTheFunctionsAnswersAtTheLayoutsAddress)
{
    LayoutNode* node = NewBoundNode();
    // Overwritten by each measure call, so it shows the arguments of the latest one only.
    std::vector<float> asked;
    node->measureFunction = MeasureFunction::FromLambda<MeasureFunction>(
        [&asked](LayoutNode*, float width, int32_t widthMode, float height, int32_t heightMode)
        {
            // The modes are turned into floats so that all four arguments fit one vector and
            // compare in one step.
            asked = {width, float(widthMode), height, float(heightMode)};
            return LayoutSize{12, 34};
        });
    node->baselineFunction =
        BaselineFunction::FromLambda<BaselineFunction>([](LayoutNode*, float, float height) { return height - 4; });

    // The -1 values mark slots nobody has written. Measuring fills two floats, so the third slot
    // shows whether the entry writes past its answer.
    float answer[3] = {-1, -1, -1};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation measure(ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "Native", "MeasureEntry");
    // The order is fixed by the entry: node, width, width mode, height, height mode, and last the
    // address that receives the answer.
    measure.AddObject(reinterpret_cast<ScriptingObjectPtr>(node));
    measure.AddFloat(100);
    measure.AddInt(2);
    measure.AddFloat(50);
    measure.AddInt(1);
    measure.AddIntPtr(answer);
    measure.Invoke(&exception);
    EXPECT_EQ("", Raised(exception));
    EXPECT_EQ((std::vector<float>{12, 34, -1}), std::vector<float>(answer, answer + 3));
    EXPECT_EQ((std::vector<float>{100, 2, 50, 1}), asked);

    ScriptingInvocation baseline(ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "Native", "BaselineEntry");
    baseline.AddObject(reinterpret_cast<ScriptingObjectPtr>(node));
    baseline.AddFloat(100);
    baseline.AddFloat(50);
    // Aimed at the middle slot, which holds 34 from the measure call. The baseline of height 50 is
    // 50 - 4 = 46, so 12, 34, -1 must become 12, 46, -1 with both neighbours untouched.
    baseline.AddIntPtr(answer + 1);
    baseline.Invoke(&exception);
    EXPECT_EQ("", Raised(exception));
    EXPECT_EQ((std::vector<float>{12, 46, -1}), std::vector<float>(answer, answer + 3)) << "one float written";

    // The kit asks the same through the node it carries.
    const ::Yoga::Size size = ::Yoga::Measure(static_cast<::Yoga::Node*>(node->nativeNode), 7,
                                              ::Yoga::kMeasureModeExactly, 8, ::Yoga::kMeasureModeAtMost);
    EXPECT_EQ(12.0f, size.width);
    EXPECT_EQ(34.0f, size.height);
    // The kit's modes arrive as the plain numbers 1 for exactly and 2 for at most, each straight
    // after its size.
    EXPECT_EQ((std::vector<float>{7, 1, 8, 2}), asked);
    // The height passed is 8, and 8 - 4 gives 4.
    EXPECT_EQ(4.0f, ::Yoga::Baseline(static_cast<::Yoga::Node*>(node->nativeNode), 7, 8));
    // Frees the native node; without this the count in TearDown would be one too high.
    node->Finalize();
}

TEST_F(UIElementsScriptTest, ANodeWithoutTheFunctionAskedForRaisesInvalidOperationIntoTheCaller)
{
    // Bound to a native node but given neither function, so the failure comes from the missing
    // function and not from a missing node.
    LayoutNode* node = NewBoundNode();
    struct Case
    {
        const char* entry;
        LayoutNode* node;
    };
    // Both entries are tried with a node that lacks the function and with no node at all; the four
    // cases must raise the same exception class.
    for (const Case& c : {Case{"MeasureEntry", node}, Case{"MeasureEntry", nullptr}, Case{"BaselineEntry", node},
                          Case{"BaselineEntry", nullptr}})
    {
        SCOPED_TRACE(std::string(c.entry) + (c.node != nullptr ? " of a node" : " of null"));
        float answer[2] = {-1, -1};
        ScriptingInvocation entry(ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "Native", c.entry);
        entry.AddObject(reinterpret_cast<ScriptingObjectPtr>(c.node));
        entry.AddFloat(10);
        // The two entries differ in their middle arguments: measuring takes a mode after each
        // size, six arguments in all, while the baseline takes two bare sizes, four in all.
        if (std::strcmp(c.entry, "MeasureEntry") == 0)
        {
            entry.AddInt(0);
            entry.AddFloat(10);
            entry.AddInt(0);
        }
        else
            entry.AddFloat(10);
        entry.AddIntPtr(answer);
        ScriptingExceptionPtr exception = nullptr;
        entry.Invoke(&exception);
        EXPECT_EQ("System.InvalidOperationException", Raised(exception));
        EXPECT_EQ(-1.0f, answer[0]) << "nothing written";
    }

    // Asked through the kit, the exception is logged and the answer is nothing.
    const ::Yoga::Size size = ::Yoga::Measure(static_cast<::Yoga::Node*>(node->nativeNode), 7,
                                              ::Yoga::kMeasureModeExactly, 8, ::Yoga::kMeasureModeAtMost);
    // This caller passes no exception slot, so the failure shows as a zero size and a console line
    // rather than as a raised exception.
    EXPECT_EQ(0.0f, size.width);
    EXPECT_EQ(0.0f, size.height);
    EXPECT_NE(std::string::npos, m_Log->Console().find("InvalidOperationException")) << m_Log->Console();
    node->Finalize();
}

TEST_F(UIElementsScriptTest, EachNotificationListRunsItsHandlersWhenSetAndNothingOtherwise)
{
    std::vector<std::string> heard;
    struct List
    {
        // Doubles as the exact text the handler must report, which is why the first entry is named
        // "recreated true" and not just "recreated".
        const char* name;
        std::function<void()> add;
        std::function<void()> remove;
        std::function<void()> raise;
    };
    // The delegates are kept in locals so that each remove is handed the same object as its add.
    Tarvik::Action<bool>* recreated = Tarvik::Action<bool>::FromLambda<Tarvik::Action<bool>>(
        [&heard](bool fromEngine) { heard.push_back(fromEngine ? "recreated true" : "recreated false"); });
    Tarvik::Action<>* update = Tarvik::Action<>::FromLambda<Tarvik::Action<>>([&heard] { heard.push_back("update"); });
    Tarvik::Action<>* flush = Tarvik::Action<>::FromLambda<Tarvik::Action<>>([&heard] { heard.push_back("flush"); });
    const List lists[] = {
        {"recreated true", [&] { Utility::add_resourcesRecreated(recreated); },
         [&] { Utility::remove_resourcesRecreated(recreated); }, [] { Utility::RaiseResourcesRecreated(true); }},
        {"update", [&] { Utility::add_engineUpdate(update); }, [&] { Utility::remove_engineUpdate(update); },
         [] { Utility::RaiseEngineUpdate(); }},
        {"flush", [&] { Utility::add_flushPending(flush); }, [&] { Utility::remove_flushPending(flush); },
         [] { Utility::RaiseFlushPending(); }},
    };
    // Raises all three lists at once, so a handler attached to the wrong list would be heard too.
    const auto raiseAll = []
    {
        Utility::RaiseResourcesRecreated(true);
        Utility::RaiseEngineUpdate();
        Utility::RaiseFlushPending();
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        heard.clear();
        // Every list must be silent at the start of a round, which also shows that the previous
        // round's removal left nothing behind.
        raiseAll();
        EXPECT_TRUE(heard.empty());
        list.add();
        raiseAll();
        EXPECT_EQ(std::vector<std::string>{list.name}, heard) << "its handler once, the other lists empty";
        list.remove();
        heard.clear();
        // With its only handler gone the list is back to empty, and raising it must do nothing.
        list.raise();
        EXPECT_TRUE(heard.empty());
    }
    // Stays attached when the test ends; TearDown resets the list.
    Utility::add_resourcesRecreated(recreated);
    heard.clear();
    Utility::RaiseResourcesRecreated(false);
    EXPECT_EQ(std::vector<std::string>{"recreated false"}, heard) << "the flag as raised";
}

TEST_F(UIElementsScriptTest, TheSettingsAccessorsFallBackToTheSharedDefaultWithoutASource)
{
    // Made without a native node, so there is nothing to free and no need to finalise it.
    LayoutNode* node = Tarvik::New<LayoutNode>();
    EXPECT_EQ(1.0f, node->get_pointScaleFactor());
    // Pixels per point follow the same source as the scale factor: 1.0 from the default, and 2.5
    // below, although the settings class defines the scale factor alone.
    EXPECT_EQ(1.0f, node->get_pixelsPerPoint());
    // Asking twice must yield the same object, not a fresh default for each call.
    EXPECT_EQ(DefaultLayoutSettings::get_shared(), DefaultLayoutSettings::get_shared());
    node->settingsSource = Tarvik::New<FineSettings>();
    EXPECT_EQ(2.5f, node->get_pointScaleFactor());
    EXPECT_EQ(2.5f, node->get_pixelsPerPoint());
}

TEST_F(UIElementsScriptTest, TheCoreProxiesOfTheModuleFindTheirClasses)
{
    // Has to come first: the class pointers read in the loop are what this call looks up.
    ResolveAllManagedProxies(GetManagedProxyRegistry());
    int found = 0;
    for (int i = 0; i < GetCoreScriptingClassProxyCount(); ++i)
    {
        const ScriptingClassProxyState& proxy = GetCoreScriptingClassProxy(i);
        // The list also covers other assemblies, so proxies outside this module are passed over.
        if (std::strcmp(proxy.assembly, ZorvaEngine::kUIElementsModuleImage) != 0)
            continue;
        ++found;
        EXPECT_NE(nullptr, proxy.klass) << proxy.name;
    }
    // Without the count, the loop would pass even if no proxy matched the module's name.
    EXPECT_EQ(2, found);
    EXPECT_EQ(Tarvik::ClassOf<Utility>(),
              reinterpret_cast<Tarvik::Class*>(ScriptingClassLookupNested(ZorvaEngine::kUIElementsModuleImage,
                                                                          "ZorvaEngine.UIElements.UIR", "Utility")));
    // Undoes the resolving while the script scope still exists; TearDown ends that scope later.
    ReleaseAllManagedProxies(GetManagedProxyRegistry());
}

// A device whose buffers are its own records, so that a deletion names the buffer it deletes.
class BufferDevice final : public RecordingGfxDevice
{
public:
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        // The base class is called for its record of the call, and its result is dropped; the
        // caller gets the buffer made here.
        RecordingGfxDevice::CreateBuffer(desc);
        m_Buffers.push_back(std::make_unique<GfxBuffer>(desc));
        return m_Buffers.back().get();
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        RecordingGfxDevice::DeleteBuffer(buffer);
        // Notes the pointer without freeing the buffer, which stays in the device's own list. A
        // deleted buffer's address therefore cannot be reused by a later one and confuse the
        // comparison.
        deleted.push_back(buffer);
    }

    std::vector<GfxBuffer*> deleted;

private:
    // Held through pointers, so the addresses handed out stay valid when the vector grows.
    std::vector<std::unique_ptr<GfxBuffer>> m_Buffers;
};

TEST_F(UIElementsScriptTest, FreeBufferDeletesTheDevicesBufferThroughTheDevice)
{
    BufferDevice device;
    // The test device lives on the stack, so the earlier device must be put back before this
    // function returns.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    Utility::FreeBuffer(buffer);
    Utility::FreeBuffer(nullptr);
    SetGfxDevice(previous);
    EXPECT_EQ((std::vector<GfxBuffer*>{buffer}), device.deleted);
    // Two FreeBuffer calls lead to one deletion, since the null buffer never reaches the device.
    EXPECT_EQ(1u, device.CountCalls(kGfxOpDeleteBuffer));
}
} // namespace
} // namespace uielementsscripts
