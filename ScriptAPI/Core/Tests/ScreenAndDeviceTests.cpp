// The screen, display, cursor, device and quality script API over this platform's screen manager and the
// shell's device facts.
#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/DisplaySizes.h"
#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"
#include "Tests/Support/TestScreenManager.h"
#include "iOS/AudioServices.h"
#include "iOS/Device.h"

#include "Tarvik/Exception.h"

#include <vector>

// The script API's names, in a namespace of their own: the engine's of the same names stay unhidden in the files
// compiled after this one.
namespace screendevicetest
{
using namespace ZorvaEngine;

namespace
{
// A free function, since the screen manager's constructor below is handed its address.
int AllOrientations()
{
    return 30;
}

// This platform's screen manager, remembering each resolution request as it arrives.
class RecordingScreenManager : public ScreenManagerIPhone
{
public:
    RecordingScreenManager() : ScreenManagerIPhone(&AllOrientations) {}
    // Records before forwarding, so the list holds the values as asked for, not as the base class
    // reshapes them. The forwarding keeps the real behaviour, which the tests read back from the
    // iPhone screen state.
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate) override
    {
        requests.push_back({width, height, fullScreenMode, refreshRate});
        ScreenManagerIPhone::RequestResolution(width, height, fullScreenMode, refreshRate);
    }
    // One entry per request: width, height, full screen mode, refresh rate. Nothing clears it, so
    // indexes count from the start of a test.
    std::vector<std::vector<int32_t>> requests;
};

// Needs the scripting manager: arrays of resolutions are made by their script class.
class ScriptScreenTest : public scriptlogging::ScriptLoggingTest
{
protected:
    // The base fixture comes up first. The previous manager is saved before m_Screen replaces it,
    // and the shared screen state is reset so that sizes left by another test cannot leak in.
    void SetUp() override
    {
        scriptlogging::ScriptLoggingTest::SetUp();
        m_Previous = GetScreenManagerPtr();
        GetIPhoneScreenState() = IPhoneScreenState{};
        SetScreenManager(&m_Screen);
    }
    // m_Screen dies with the fixture, so the global pointer must go back to the previous manager
    // here or it would dangle. The sleep flag and the display size query are also global and are
    // reset for later tests, and the base fixture goes down last.
    void TearDown() override
    {
        SetScreenManager(m_Previous);
        GetIPhoneScreenState() = IPhoneScreenState{};
        SetScreenSleepAllowed(true);
        SetDisplaySizeQuery(nullptr);
        scriptlogging::ScriptLoggingTest::TearDown();
    }
    // Turns a script string into UTF-8. It hides the base fixture's Text, which converts the other
    // way, from UTF-8 to a script string.
    static std::string Text(Tarvik::String* s) { return Utf8(s); }

    RecordingScreenManager m_Screen;
    ScreenManager* m_Previous = nullptr;
};

TEST_F(ScriptScreenTest, ResolutionRequestsTakeTheOrientationsShapeAndTheBoolFormsPassTheirMode)
{
    UpdateScreenFromView(2048, 1536, 3);
    EXPECT_EQ(2048, Screen::get_width());
    EXPECT_EQ(ScreenOrientation::LandscapeLeft, Screen::get_orientation());
    // The screen is landscape, so the 1000 x 2000 request is turned into 2000 x 1000. It is only
    // stored at first; the next UpdateScreenFromView makes it the current size.
    Screen::SetResolution(1000, 2000, FullScreenMode::FullScreenWindow, 60);
    EXPECT_EQ(2000, GetIPhoneScreenState().requestedWidth);
    EXPECT_EQ(1000, GetIPhoneScreenState().requestedHeight);
    UpdateScreenFromView(2048, 1536, 3);
    EXPECT_EQ(2000, Screen::get_width());
    EXPECT_EQ(1000, Screen::get_height());

    Screen::SetResolution(640, 480, false);
    Screen::SetResolution(640, 480, true, 30);
    // Index 0 is the 1000 x 2000 request above, so the bool forms are at 1 and 2. False passes
    // mode 3 and true passes mode 1; a refresh rate left out arrives as 0.
    ASSERT_EQ(3u, m_Screen.requests.size());
    EXPECT_EQ((std::vector<int32_t>{640, 480, 3, 0}), m_Screen.requests[1]);
    EXPECT_EQ((std::vector<int32_t>{640, 480, 1, 30}), m_Screen.requests[2]);

    // A request of nothing gives the view its own size again.
    Screen::SetResolution(0, 0, true);
    UpdateScreenFromView(2048, 1536, 3);
    EXPECT_EQ(2048, Screen::get_width());
    EXPECT_EQ(1536, Screen::get_height());
}

TEST_F(ScriptScreenTest, ScreenFactsOfThisPlatform)
{
    EXPECT_TRUE(Screen::get_fullScreen()); // no mode chosen yet
    // The list is empty but not null, so scripts can read its length.
    EXPECT_EQ(0, Screen::get_resolutions()->Length());
    UpdateScreenFromView(750, 1334, 1);
    const Resolution current = Screen::get_currentResolution();
    EXPECT_EQ(750, current.get_width());
    EXPECT_EQ(1334, current.get_height());
    EXPECT_EQ(30, current.m_RefreshRate);
    EXPECT_EQ("750 x 1334 @ 30Hz", Text(current.ToString()));
    EXPECT_EQ(0, Cursor::get_lockState());
    // Windowed (3) is the one mode that is not full screen.
    TestScreenManager plain;
    SetScreenManager(&plain);
    // Mode 7 also reads as not full screen, so the check is for the range 0 to 2 rather than for a
    // value other than 3. Each request must be applied before the getter can see it.
    for (int32_t mode : {0, 1, 2, 3, 7})
    {
        plain.RequestResolution(-1, -1, mode, -1);
        plain.ApplyRequestedResolution();
        EXPECT_EQ(mode <= 2, Screen::get_fullScreen()) << mode;
    }
    // plain is destroyed when the test body ends, before TearDown runs, so the global must stop
    // pointing at it here.
    SetScreenManager(&m_Screen);

    // -1 keeps the screen awake; a timeout of 30 allows sleep again.
    Screen::set_sleepTimeout(-1);
    EXPECT_FALSE(IsScreenSleepAllowed());
    Screen::set_sleepTimeout(30);
    EXPECT_TRUE(IsScreenSleepAllowed());
}

TEST_F(ScriptScreenTest, SafeAreaBeforeTheFirstViewIsTheWholeScreen)
{
    // Sizes are written straight into the state, with no view update yet. The safe area set next
    // is therefore ignored, and the full 640 x 1136 comes back from the origin.
    GetIPhoneScreenState().screenWidth = 640;
    GetIPhoneScreenState().screenHeight = 1136;
    SetScreenSafeArea(10, 20, 30, 40);
    const Rect before = Screen::get_safeArea();
    EXPECT_EQ(0.0f, before.get_x());
    EXPECT_EQ(0.0f, before.get_y());
    EXPECT_EQ(640.0f, before.get_width());
    EXPECT_EQ(1136.0f, before.get_height());
    UpdateScreenFromView(1280, 2272, 1);
    Screen::SetResolution(640, 1136, true);
    // This second update puts the requested 640 x 1136 into effect. The view is twice that size,
    // so the safe area is halved: 69 becomes 34.5 and 2134 becomes 1067.
    UpdateScreenFromView(1280, 2272, 1);
    SetScreenSafeArea(0, 69, 1280, 2134);
    const Rect after = Screen::get_safeArea();
    EXPECT_EQ(35.0f, after.get_y()); // 34.5 rounds away from zero
    EXPECT_EQ(1067.0f, after.get_height());
}

// Reads the opaque screen pointer as an int32_t and derives four consecutive numbers from it, so a
// getter that returns the wrong field shows up. While it is installed, display pointers must point
// to an int32_t.
bool FakeDisplaySizes(const void* screen, DisplaySizes& sizes)
{
    const int32_t base = *static_cast<const int32_t*>(screen);
    sizes = DisplaySizes{base, base + 1, base + 2, base + 3};
    return true;
}

TEST_F(ScriptScreenTest, DisplaysComeFromTheEnginesListAndThePlaceholderReadsZero)
{
    Tarvik::Array<Display*>* first = Display::get_displays();
    ASSERT_EQ(1, first->Length());
    Display* placeholder = (*first)[0];
    SetDisplaySizeQuery(&FakeDisplaySizes);
    // The fake's first and last numbers differ by 3, so two zeros cannot come from it: the
    // placeholder answers without the query.
    EXPECT_EQ(0, placeholder->get_systemWidth());
    EXPECT_EQ(0, placeholder->get_renderingHeight());
    const Vector3 mouse = Display::RelativeMouseAt(Vector3(120, 45, 0));
    EXPECT_EQ(0.0f, mouse.x);
    EXPECT_EQ(0.0f, mouse.y);
    EXPECT_EQ(0.0f, mouse.z);

    Display::RecreateDisplayList(Tarvik::Array<void*>::New(0));
    // An empty list leaves the existing array in place, down to the same pointer, while null
    // throws.
    EXPECT_EQ(first, Display::get_displays());
    EXPECT_THROW(Display::RecreateDisplayList(nullptr), Tarvik::ThrownException);

    // The display list keeps the addresses of these locals, so they must outlive its use.
    int32_t main = 100, external = 200;
    auto* pointers = Tarvik::Array<void*>::New(2);
    (*pointers)[0] = &main;
    (*pointers)[1] = &external;
    int fired = 0;
    auto* handler = Tarvik::Delegate<void()>::FromLambda<Display::DisplaysUpdatedDelegate>([&fired] { ++fired; });
    Display::add_onDisplaysUpdated(handler);
    Display::RecreateDisplayList(pointers);
    Display::FireDisplaysUpdated();
    // The count is 1 after one rebuild and one explicit fire, so rebuilding the list does not
    // raise the event by itself.
    EXPECT_EQ(1, fired);
    // The handler captures the local counter by reference, so it must be off the event before the
    // test returns.
    Display::remove_onDisplaysUpdated(handler);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(1, fired);
    ASSERT_EQ(2, Display::get_displays()->Length());
    // The main display follows the rebuild and is the first entry of the new list.
    EXPECT_EQ((*Display::get_displays())[0], Display::get_main());
    Display* second = (*Display::get_displays())[1];
    EXPECT_EQ(200, second->get_systemWidth());
    EXPECT_EQ(201, second->get_systemHeight());
    EXPECT_EQ(202, second->get_renderingWidth());
    EXPECT_EQ(203, second->get_renderingHeight());
    // Replaces the entries that hold addresses of the two locals before those go out of scope.
    Display::RecreateDisplayList(Tarvik::Array<void*>::New(1));
}

TEST_F(ScriptScreenTest, DeviceFactsAndGraphicsQueries)
{
    EXPECT_EQ(ios::GetDeviceFacts().machine, Text(SystemInfo::get_deviceModel()));
    EXPECT_EQ(ios::GetDeviceFacts().name, Text(SystemInfo::get_deviceName()));
    EXPECT_EQ(0, SystemInfo::get_operatingSystemFamily());
    EXPECT_EQ(1, SystemInfo::get_deviceType());
    EXPECT_EQ(ios::GetDeviceFacts().systemName + " " + ios::GetDeviceFacts().systemVersion,
              Text(SystemInfo::get_operatingSystem()));

    for (int usage : {0, 4, 5})
        EXPECT_FALSE(SystemInfo::IsFormatSupported(Experimental::Rendering::GraphicsFormat::None,
                                                   static_cast<Experimental::Rendering::FormatUsage>(usage)));
    // A value outside the enumeration gives None and does not throw.
    EXPECT_EQ(Experimental::Rendering::GraphicsFormat::None,
              SystemInfo::GetGraphicsFormat(static_cast<Experimental::Rendering::DefaultFormat>(99)));
    for (int undefined : {0, 35, 54, 72, -1})
    {
        try
        {
            SystemInfo::SupportsTextureFormat(static_cast<TextureFormat>(undefined));
            ADD_FAILURE() << undefined << " passed as a texture format";
        }
        catch (const Tarvik::ThrownException& e)
        {
            // The exception has to be an ArgumentException: As gives null for another type, which
            // fails the check.
            EXPECT_NE(nullptr, e.As<Tarvik::ArgumentException>()) << undefined;
        }
    }
    // A defined format must get through without an exception; the answer itself depends on the
    // device and is not checked.
    SystemInfo::SupportsTextureFormat(TextureFormat::RGBA32);

    // The record of played sounds outlives a single call, so it is emptied first and the vibration
    // must then be its only entry.
    ios::ClearPlayedSystemSounds();
    Handheld::Vibrate();
    EXPECT_EQ((std::vector<uint32_t>{4095}), ios::PlayedSystemSounds());
}
} // namespace
} // namespace screendevicetest
