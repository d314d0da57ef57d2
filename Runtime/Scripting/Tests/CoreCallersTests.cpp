// Engine events handed to the core module's scripts through the core table: focus and low memory to
// Application, the display list to Display, driven properties to RectTransform. Nothing reaches scripts
// while no scripting manager exists.
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Display.h"

#include <gtest/gtest.h>

namespace
{
using TestCore::GetState;

// Puts the player into a known state around each test: focused, no displays, a fresh recording
// state and an empty log, so that the tests can compare their counters with plain numbers.
// Teardown has to undo what a test did to the shared manager context before the base fixture runs.
class CoreCallersTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        // As the after-load step leaves them: common classes (IntPtr) and the engine classes' script classes.
        CommonScriptingClasses::Initialize(m_Manager->GetCommonClasses());
        m_Manager->RebuildEngineClassMaps();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        // A focus value equal to the current one is not passed on, so starting from focused makes
        // a test's first switch to unfocused a real change.
        SetPlayerFocus(true, true);
        ResetDisplayList();
        GetState() = TestCore::State();
        m_Log->Clear(); // the table's one expected miss
    }
    void TearDown() override
    {
        // The focus test takes the scripting manager out of the context, so it goes back before
        // the remaining steps.
        SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
        SetPlayerFocus(true, true);
        // Delivers a display change that a test may have left pending, so that it is not counted
        // by a later test.
        DeliverIosPlatformEvents();
        ResetDisplayList();
        // The slot is emptied before the object is deleted, so the context does not keep a
        // dangling pointer.
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        CommonScriptingClasses::Cleanup(m_Manager->GetCommonClasses());
        ScriptingBridgeTest::TearDown();
    }
    BuildSettings* m_Build = nullptr;
    // Stand for two native screens. Just their addresses are used, as distinct non-null pointers.
    int m_Screens[2] = {};
};

TEST_F(CoreCallersTest, FocusChangesAndLowMemoryReachApplicationOnlyWhileScriptingRuns)
{
    using ZorvaEngine::Application;
    int focusCalls = 0;
    bool lastFocus = true;
    int lowMemoryCalls = 0;
    Application::focusChanged = Tarvik::Action<bool>::FromLambda(
        [calls = &focusCalls, last = &lastFocus](bool focus)
        {
            ++*calls;
            *last = focus;
        });
    Application::lowMemory = Application::LowMemoryCallbackBase::FromLambda<Application::LowMemoryCallback>(
        [calls = &lowMemoryCalls] { ++*calls; });
    SetPlayerFocus(false, false);
    SetPlayerFocus(false, false); // unchanged: not told again
    EXPECT_EQ(1, focusCalls);
    EXPECT_FALSE(lastFocus);
    PlayerLowMemory();
    EXPECT_EQ(1, lowMemoryCalls);

    // With the manager gone, the same two native events must leave both counters at 1 and log
    // nothing.
    RemoveFromManagerContext(m_Manager);
    SetPlayerFocus(true, false);
    PlayerLowMemory();
    EXPECT_EQ(1, focusCalls);
    EXPECT_EQ(1, lowMemoryCalls);
    EXPECT_TRUE(m_Log->Entries().empty());
    // The handlers sit in static members and point at locals of this test, so they must be cleared
    // before it returns.
    Application::focusChanged = nullptr;
    Application::lowMemory = nullptr;
}

// Collects the native pointers in list order, with null for a record whose screen is gone.
std::vector<const void*> ScriptDisplayPointers()
{
    std::vector<const void*> pointers;
    for (ZorvaEngine::Display* display : *ZorvaEngine::Display::get_displays())
        pointers.push_back(display->m_NativeDisplay);
    return pointers;
}

TEST_F(CoreCallersTest, TheDisplayListReachesDisplayAsPointersWithEmptyRecordsNullAndAChangeOnceInTheNextStep)
{
    using ZorvaEngine::Display;
    int updates = 0;
    auto* handler =
        Display::DisplaysUpdatedDelegateBase::FromLambda<Display::DisplaysUpdatedDelegate>([calls = &updates] { ++*calls; });
    Display::add_onDisplaysUpdated(handler);
    const void* screens[] = {&m_Screens[0], &m_Screens[1]};
    ZorvaUpdateDisplayList(screens, 2);
    const void* first[] = {&m_Screens[1]};
    // Screen 1 keeps index 1 although it is now the sole entry passed in. Index 0 loses its
    // screen, which gives {null, screen 1}.
    ZorvaUpdateDisplayList(first, 1); // the first screen's record stays, empty
    ZorvaSendDisplayListToScripts();
    EXPECT_EQ((std::vector<const void*>{nullptr, &m_Screens[1]}), ScriptDisplayPointers());
    EXPECT_EQ(0, updates);

    Tarvik::Array<Display*>* before = Display::get_displays();
    // The two list changes above lead to one update here. This delivery replaces the script array,
    // while the next one finds nothing pending and leaves both the array and the count as they
    // are.
    DeliverIosPlatformEvents();
    Tarvik::Array<Display*>* afterFirst = Display::get_displays();
    DeliverIosPlatformEvents();
    EXPECT_NE(before, afterFirst);
    EXPECT_EQ(afterFirst, Display::get_displays());
    EXPECT_EQ(1, updates);
    // The handler writes to a local counter, so it must not outlive the test.
    Display::remove_onDisplaysUpdated(handler);
}

void RecordReapply(ZorvaEngine::RectTransform* driven)
{
    ++GetState().reapplyCalls;
    GetState().reapplied = driven;
}

TEST_F(CoreCallersTest, ARectTransformHandsItsOwnWrapperToTheReapplyHandlers)
{
    using Handler = ZorvaEngine::RectTransform::ReapplyDrivenProperties;
    GameObject* go = CreateObjectFromCode<GameObject>();
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(AddComponentOfType(*go, TypeOf<UI::RectTransform>()));
    // Drops whatever was recorded while the component was being added, so that the counts start
    // here.
    GetState() = TestCore::State();
    rect.SendReapplyDrivenProperties(); // no handler: nothing to call
    EXPECT_EQ(0, GetState().reapplyCalls);

    Handler* handler = Tarvik::Action<ZorvaEngine::RectTransform*>::Create<Handler>(&RecordReapply);
    ZorvaEngine::RectTransform::add_reapplyDrivenProperties(handler);
    rect.SendReapplyDrivenProperties();
    ZorvaEngine::RectTransform::remove_reapplyDrivenProperties(handler);
    EXPECT_EQ(1, GetState().reapplyCalls);
    EXPECT_NE(nullptr, GetState().reapplied);
    EXPECT_EQ(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&rect)), GetState().reapplied);
    // Removing the last handler leaves the static delegate null again, the state in which sending
    // calls nothing.
    EXPECT_EQ(nullptr, ZorvaEngine::RectTransform::reapplyDrivenProperties);
    DestroyObjectHighLevel(go);
}
} // namespace
