// The main view, the view controllers, orientation requests and the splash screen, on the headless main
// screen (375 x 667 points at scale 2) with a bundle folder of the test's own.

#include "Classes/AppDelegateListener.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/UI/ZorvaViewControllerBase+iOS.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/Bundle.h"
#include "iOS/RunLoop.h"
#include "iOS/Screen.h"
#include "iOS/ViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Exercises the view layer without starting the engine: a test builds the window, main view and
// main display, then makes the rotation, layout and orientation calls itself and reads the results
// from the views and the global state. Screen state, shell flags, interface orientation, display
// manager and cached bundle settings are all shared, so the fixture resets them before and after
// each test. The controller is made on first use, which lets a test write its Info.plist and image
// files beforehand. Frames rendered by the view are recorded in the list below, one entry for
// each, holding whether presenting was suppressed.
std::vector<bool> s_FramePresentSuppressed;
// Takes the flag at the moment of the frame, because it is back to false once the rebuild is over
// and could not be checked afterwards.
void CountViewFrame()
{
    s_FramePresentSuppressed.push_back(GetShellFlags().presentSuppressed);
}

// The application controller with the window, main view and main display the launch makes, without the
// engine's start: the tests drive the view handling themselves.
class ViewHarnessController : public ZorvaAppController
{
public:
    // The display is tied to both the window and the view, so it comes last. The display manager
    // is a global that outlives this controller, which is why the fixture destroys it separately.
    void MakeViews()
    {
        const ios::ScreenSize size = ios::Screen::mainScreen()->bounds();
        m_Window = new ios::Window(ios::Rect{0.0, 0.0, size.width, size.height});
        m_ZorvaView = createZorvaView();
        DisplayManager::Initialize();
        m_MainDisplay = DisplayManager::Instance().mainDisplay();
        m_MainDisplay->createWithWindow(m_Window, m_ZorvaView);
    }
};

// The entries go in as they are, without escaping, so they must be complete key and value
// elements. An empty string gives a valid, empty dictionary.
std::string PlistWith(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

class ViewHandlingTest : public EngineTest
{
protected:
    // The bundle folder must be known and hold an Info.plist before anything reads settings from
    // it. The globals are reset next, and only then is the version flag set, since clearing the
    // shell flags would wipe it.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        HostFolders folders;
        // The path is handed over as a C string, so a member keeps its characters alive for the
        // whole test.
        m_BundlePath = m_Folder.Path();
        folders.bundle = m_BundlePath.c_str();
        SetHostFolders(folders);
        WriteInfo("");
        InitScreenManager();
        // As the start-up does: the screen manager starts with no orientation allowed.
        GetScreenManagerPtr()->EnableOrientationsFromPlayerSettings();
        GetIPhoneScreenState() = {};
        ios::ResetInterfaceOrientation();
        ios::Screen::ResetScreens();
        DisplayManager::Destroy();
        GetShellFlags() = {};
        GetShellFlags().osVersionAtLeast11_0 = true;
        ios::RunLoop::Main().Reset();
        SetPlayerPauseState(kPlayerRunning);
        s_FramePresentSuppressed.clear();
        // Only the second step is set, so a rendered frame does nothing but add its entry to the
        // list.
        SetTouchInputSteps(TouchInputSteps{nullptr, &CountViewFrame});
    }
    // Handlers and frame steps go first, so that the teardown below calls nothing a test has
    // installed. The indicator and the splash are taken down while the controller and its window
    // still exist, the display manager follows the controller, and each settings slot is emptied
    // before its object is deleted.
    void TearDown() override
    {
        SetTouchInputSteps(TouchInputSteps());
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        SetShellRequestHandler(kShellRequestHomeIndicator, nullptr);
        SetShellRequestHandler(kShellRequestSystemGestures, nullptr);
        HideActivityIndicator();
        HideSplashScreen();
        m_Controller.reset();
        DisplayManager::Destroy();
        ios::RunLoop::Main().Reset();
        ios::ResetInterfaceOrientation();
        ios::Screen::ResetScreens();
        GetShellFlags() = {};
        GetIPhoneScreenState() = {};
        ReleaseScreenManager();
        ZorvaForgetStatusBarSettings();
        ios::Bundle::Main().forgetInfoDictionary();
        ZorvaSetEAGLContext(nullptr);
        SetHostFolders(HostFolders());
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        DeliverIosPlatformEvents();
        ResetDisplayList();
        EngineTest::TearDown();
    }
    // The stream is a temporary, so the file is written and closed at the end of its statement.
    // Then both caches are dropped, as the info dictionary and the status bar settings are
    // otherwise read once and kept.
    void WriteInfo(const std::string& entries)
    {
        std::ofstream(m_Folder.Path("Info.plist")) << PlistWith(entries);
        ios::Bundle::Main().forgetInfoDictionary();
        ZorvaForgetStatusBarSettings();
    }
    // Binary mode keeps image bytes unchanged. The one-byte default serves for files whose mere
    // presence counts, such as the launch storyboard.
    void WriteFile(const std::string& name, const std::string& bytes = "x")
    {
        std::ofstream(m_Folder.Path(name), std::ios::binary) << bytes;
    }
    // Made on the first call and shared by later ones. After a reset of m_Controller the next call
    // builds a fresh controller, which the splash test uses for a second launch.
    ViewHarnessController& Controller()
    {
        if (m_Controller == nullptr)
        {
            m_Controller = std::make_unique<ViewHarnessController>();
            m_Controller->MakeViews();
            // The engine's start requests the default orientation; here the screen shows portrait.
            GetIPhoneScreenState().orientation = 1;
        }
        return *m_Controller;
    }
    // A pending orientation request as the screen manager leaves it.
    static void Request(int32_t orientation)
    {
        IPhoneScreenState& state = GetIPhoneScreenState();
        state.requestedOrientation = orientation;
        // Orientation 5 stands for automatic rotation, while 1 to 4 ask for one fixed orientation:
        // Request(1) leaves this flag false and Request(5) sets it.
        state.requestIsAutoRotation = orientation == 5;
        state.orientationRequestPending = true;
    }

    TemporaryFolder m_Folder;
    std::string m_BundlePath;
    PlayerSettings* m_Settings = nullptr;
    BuildSettings* m_Build = nullptr;
    std::unique_ptr<ViewHarnessController> m_Controller;
};

// Reads the turn from the matrix: a quarter turn has a near 0 and b = 1, which gives 90. Rounding
// removes the floating-point remainder. A half turn can come out as 180 or -180, depending on the
// sign of a tiny b, so callers compare its absolute value.
double Degrees(const ios::AffineTransform& t)
{
    return std::round(std::atan2(t.b, t.a) * 180.0 / M_PI);
}
} // namespace

TEST(OrientationSupport, HelpersFollowTheQuarterTurnsAndKeepValuesTheyCannotTurn)
{
    struct Case
    {
        int32_t orientation;
        ios::AffineTransform transform;
        int32_t expected;
    };
    // Positive quarter turns run through 1, 3, 2, 4 and back to 1. So 3 turned by 90 degrees gives
    // 2, a negative turn from 1 gives 4, and 4 turned by 180 passes 1 and ends at 3. The values 7
    // and 0 are not in that ring and come back unchanged.
    const Case cases[] = {
        {3, ios::AffineTransform::Rotation(M_PI / 2.0), 2},
        {1, ios::AffineTransform::Rotation(M_PI / 2.0), 3},
        {1, ios::AffineTransform::Rotation(-M_PI / 2.0), 4},
        {4, ios::AffineTransform::Rotation(M_PI), 3},
        {2, ios::AffineTransform::Rotation(-M_PI), 1},
        {7, ios::AffineTransform::Identity(), 7},
        {0, ios::AffineTransform::Identity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, OrientationAfterTransform(c.orientation, c.transform)) << c.orientation;
    // Values outside the known range fall back to portrait, 1, but 0 is kept as it is.
    EXPECT_EQ(1, SanitizeOrientation(9));
    EXPECT_EQ(1, SanitizeOrientation(-1));
    EXPECT_EQ(0, SanitizeOrientation(0));
    EXPECT_EQ(4, SanitizeOrientation(4));
    // Between two orientations: undo the first turn, then make the second.
    EXPECT_EQ(90, Degrees(TransformBetweenOrientations(1, 3)));
    // Undoing orientation 4 turns by 90 degrees and orientation 3 adds 90 more; the sign of a half
    // turn carries no meaning.
    EXPECT_EQ(180, std::fabs(Degrees(TransformBetweenOrientations(4, 3))));
    EXPECT_EQ(0, Degrees(TransformBetweenOrientations(2, 2)));
    // A view laid out for portrait turns to landscape: its bounds swap.
    ZorvaViewControllerBase controller;
    ios::View view(ios::Rect{0.0, 0.0, 375.0, 667.0});
    // Starts from an untransformed 375 x 667 view, so orientation 3 must give a quarter turn and
    // bounds of 667 x 375. The bounds are compared with a tolerance because they may carry
    // rounding from the rotation.
    OrientView(&controller, &view, 3);
    EXPECT_EQ(90, Degrees(view.transform()));
    EXPECT_NEAR(667.0, view.bounds().width, 1e-9);
    EXPECT_NEAR(375.0, view.bounds().height, 1e-9);
}

TEST_F(ViewHandlingTest, ControllersAnswerStatusBarGesturesAndOrientationsFromTheSettings)
{
    struct Case
    {
        const char* info;
        bool hidden;
        int style;
    };
    // Without its key the status bar counts as hidden, so the last row sets a style and still
    // expects true. The light content style answers 1 and the default 0.
    const Case cases[] = {
        {"", true, 0},
        {"<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</key><string>UIStatusBarStyleDefault</string>",
         false, 0},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>", true, 1},
    };
    for (const Case& c : cases)
    {
        // Also drops the cached settings, so each row is read anew from the file.
        WriteInfo(c.info);
        ZorvaPortraitOnlyViewController controller;
        EXPECT_EQ(c.hidden, controller.prefersStatusBarHidden()) << c.info;
        EXPECT_EQ(c.style, controller.preferredStatusBarStyle()) << c.info;
        // Read once: a changed list is not seen again.
        WriteInfo("<key>UIStatusBarHidden</key><false/>");
        ZorvaForgetStatusBarSettings();
    }
    // The mode holds one bit per screen edge, and 5 = 1 + 4 comes back as these two bits.
    m_Settings->deferSystemGesturesMode = 5;
    m_Settings->hideHomeButton = true;
    ZorvaLandscapeLeftOnlyViewController locked;
    EXPECT_EQ(1u | 4u, locked.preferredScreenEdgesDeferringSystemGestures());
    EXPECT_TRUE(locked.prefersHomeIndicatorAutoHidden());
    // The mask has one bit at the position of the orientation number. Landscape left is number 4
    // in the controllers' naming, hence 1 << 4 = 16, but number 3 in the engine's, which is why
    // the engine's landscape left appears below as 1 << 3.
    EXPECT_EQ(16u, locked.supportedInterfaceOrientations());
    // The default controller follows the engine's allowed orientations: portrait and landscape left.
    GetScreenManagerPtr()->SetOrientationAllowed(ScreenManager::kAllowPortraitUpsideDown, false);
    GetScreenManagerPtr()->SetOrientationAllowed(ScreenManager::kAllowLandscapeRight, false);
    GetIPhoneScreenState().requestIsAutoRotation = true;
    ZorvaDefaultViewController automatic;
    EXPECT_EQ((1u << 1) | (1u << 3), automatic.supportedInterfaceOrientations());
    GetIPhoneScreenState().requestIsAutoRotation = false;
    // Capturing starts after the first question, so the single message belongs to the call made
    // with automatic rotation off.
    LogCapture log;
    automatic.supportedInterfaceOrientations();
    EXPECT_EQ(1, log.Count("ZorvaDefaultViewController should be used only if zorva is set to autorotate"));
}

TEST_F(ViewHandlingTest, SizeTransitionsTurnTheMainViewOnlyToSupportedOrientations)
{
    ViewHarnessController& app = Controller();
    // Fixes the starting point: the transitions below turn by 90 degrees, from orientation 1 to 3.
    app.updateAppOrientation(1);
    ZorvaPortraitOnlyViewController portrait;
    // Switched off beforehand, because a completed turn switches animations on. That they are
    // still off after the first transition shows that the refused turn did nothing at its end
    // either.
    ios::View::setAnimationsEnabled(false);
    {
        ios::TransitionCoordinator coordinator(ios::AffineTransform::Rotation(M_PI / 2.0));
        portrait.viewWillTransitionToSize(667.0, 375.0, &coordinator);
        coordinator.Complete();
    }
    EXPECT_FALSE(ios::View::areAnimationsEnabled());
    EXPECT_EQ(1, app.interfaceOrientation());
    EXPECT_FALSE(app.zorvaView()->isRotating());
    // A controller that allows the turn tells the application controller before and after it.
    m_Settings->useOSAutorotation = false;
    GetIPhoneScreenState().requestIsAutoRotation = true;
    ZorvaDefaultViewController automatic;
    ios::TransitionCoordinator coordinator(ios::AffineTransform::Rotation(M_PI / 2.0));
    // Orientation and rotating mark change at once, before the coordinator completes.
    automatic.viewWillTransitionToSize(667.0, 375.0, &coordinator);
    EXPECT_EQ(3, app.interfaceOrientation());
    EXPECT_TRUE(app.zorvaView()->isRotating());
    EXPECT_FALSE(ios::View::areAnimationsEnabled());
    // Runs the second half of the turn, which ends the rotating state and turns animations back
    // on.
    coordinator.Complete();
    EXPECT_FALSE(app.zorvaView()->isRotating());
    EXPECT_TRUE(ios::View::areAnimationsEnabled());
}

TEST_F(ViewHandlingTest, MainViewReportsSizeOrientationAndSafeAreaAndMarksRebuildsOnlyForNewSizes)
{
    ZorvaView* view = Controller().zorvaView();
    const IPhoneScreenState& state = GetIPhoneScreenState();
    // Announces portrait without a change of size, so that the first layout has an orientation to
    // report.
    view->willRotateToOrientation(1, 0);
    view->didRotate();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->shouldRecreateView());
    // Points times the screen scale: 375 x 2 = 750 and 667 x 2 = 1334.
    EXPECT_EQ(750u, state.viewWidth);
    EXPECT_EQ(1334u, state.viewHeight);
    EXPECT_EQ(1, state.orientation);
    EXPECT_EQ(0.0f, state.safeX);
    EXPECT_EQ(0.0f, state.safeY);
    EXPECT_EQ(750.0f, state.safeWidth);
    EXPECT_EQ(1334.0f, state.safeHeight);
    // Unchanged bounds still report again.
    GetIPhoneScreenState().safeWidth = 1.0f;
    GetIPhoneScreenState().orientation = 2;
    // The stored safe width was set to 1 just before. The layout must bring back 750 although the
    // bounds are the same, and must not mark a rebuild for it.
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(750.0f, state.safeWidth);
    // Insets come off in pixels, the origin at the bottom left.
    view->setSafeAreaInsets(ios::EdgeInsets{44.0, 0.0, 34.0, 0.0});
    // At scale 2 the bottom inset of 34 becomes 68 pixels, which is the origin counted from below.
    // Top and bottom together take 88 + 68 = 156 pixels off the height.
    EXPECT_EQ(68.0f, state.safeY);
    EXPECT_EQ(1334.0f - 156.0f, state.safeHeight);
    // A new size marks a rebuild; before graphics are ready the rebuild only clears the mark.
    view->setBounds(ios::Rect{0.0, 0.0, 667.0, 375.0});
    // The new size is noticed in the layout pass and not by setBounds itself, so the pass has to
    // run before the mark is checked.
    ios::LayoutPendingViews();
    EXPECT_TRUE(view->shouldRecreateView());
    EXPECT_EQ(3, view->contentOrientation()); // portrait content on a landscape view
    // The graphics flag is still false from the set-up, so no surface is made.
    view->recreateRenderingSurface();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(nullptr, DisplayManager::Instance().mainDisplay()->surface());
}

TEST_F(ViewHandlingTest, SizeChangeDuringARotationRebuildsAtDidRotateWithTwoUnpresentedFrames)
{
    GLTestContext gl(3);
    ASSERT_TRUE(gl.IsValid());
    ZorvaSetEAGLContext(gl.Context());
    SetGlesSurfaceCaps({true, true, true});
    ZorvaView* view = Controller().zorvaView();
    view->willRotateToOrientation(1, 0);
    view->didRotate();
    // Set only after the view exists and has its orientation, so that the explicit call below
    // makes the first surface, at portrait size.
    GetShellFlags().graphicsReady = true;
    GetShellFlags().engineStarted = true;
    view->recreateRenderingSurface();
    const ZorvaDisplaySurfaceBase* surface = DisplayManager::Instance().mainDisplay()->surface();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(750u, surface->systemW);
    // Forgets frames drawn while the first surface was made, so that only those of the rotation
    // count.
    s_FramePresentSuppressed.clear();
    // From here to didRotate a new size is noted but not acted on. The bounds must change between
    // the two calls for this test to mean anything.
    view->willRotateToOrientation(3, 1);
    view->setBounds(ios::Rect{0.0, 0.0, 667.0, 375.0});
    view->layoutIfNeeded();
    EXPECT_EQ(750u, surface->systemW); // not before the turn ends
    view->didRotate();
    // The same surface object is resized in place, so the pointer taken before the turn is still
    // good: 667 x 2 = 1334 wide and 375 x 2 = 750 high.
    EXPECT_EQ(1334u, surface->systemW);
    EXPECT_EQ(750u, surface->systemH);
    EXPECT_EQ((std::vector<bool>{true, true}), s_FramePresentSuppressed);
    EXPECT_FALSE(GetShellFlags().presentSuppressed);
    // Nothing changed since: the frame pump's check rebuilds nothing and renders nothing.
    s_FramePresentSuppressed.clear();
    view->recreateRenderingSurfaceIfNeeded();
    EXPECT_TRUE(s_FramePresentSuppressed.empty());
    // The display lets go of its surface while the local GL context still exists. The fixture's
    // tear-down would be too late, as it runs after the context has gone.
    DisplayManager::Destroy();
    // The fixture does not reset the surface capabilities, so the test does it itself.
    SetGlesSurfaceCaps({});
}

TEST_F(ViewHandlingTest, OrientationRequestsTurnTheInterfaceThroughTheirControllers)
{
    ViewHarnessController& app = Controller();
    GetShellFlags().engineStarted = true;
    // The system's orientation and the engine's must agree before the interface is created, since
    // the first controller is chosen for the orientation showing.
    ios::SetStatusBarOrientation(3);
    GetIPhoneScreenState().orientation = 3;
    app.createUI();
    EXPECT_NE(nullptr, dynamic_cast<ZorvaLandscapeRightOnlyViewController*>(app.rootViewController()));
    app.showGameUI();
    // Fixed portrait with automatic rotation off.
    Request(1);
    // One check handles the whole request: it swaps the controller in the application and the
    // window, turns the interface and the content, and clears the pending mark.
    app.checkOrientationRequest();
    EXPECT_NE(nullptr, dynamic_cast<ZorvaPortraitOnlyViewController*>(app.rootViewController()));
    EXPECT_EQ(app.rootViewController(), app.window()->rootViewController());
    EXPECT_EQ(1, ios::GetInterfaceOrientation());
    EXPECT_EQ(1, app.interfaceOrientation());
    EXPECT_EQ(1, app.zorvaView()->contentOrientation());
    EXPECT_FALSE(ZorvaIsOrientationRequestPending());
    // Fixed to automatic: the default controller, and the system is asked to follow the device.
    ios::SetDeviceOrientation(4);
    // The count is global and may already be above zero, so later checks compare against this
    // value.
    const int attempts = ios::ViewController::AttemptRotationCount();
    Request(5);
    app.checkOrientationRequest();
    EXPECT_NE(nullptr, dynamic_cast<ZorvaDefaultViewController*>(app.rootViewController()));
    EXPECT_EQ(attempts + 1, ios::ViewController::AttemptRotationCount());
    EXPECT_EQ(4, ios::GetInterfaceOrientation());
    EXPECT_EQ(4, app.interfaceOrientation());
    EXPECT_FALSE(ZorvaIsOrientationRequestPending());
    EXPECT_TRUE(ZorvaIsAutorotationRequested());
    // Allowed orientations change while an allowed one shows: asked again every frame, nothing committed.
    ios::ViewController* automatic = app.rootViewController();
    // The interface shows orientation 4, which stays allowed, so nothing needs to turn and the
    // controller stays. The change is never marked as handled, so each check asks the system once
    // more: in frame 1 the count is attempts + 2, in frame 3 attempts + 4.
    GetScreenManagerPtr()->SetOrientationAllowed(ScreenManager::kAllowPortraitUpsideDown, false);
    for (int frame = 1; frame <= 3; ++frame)
    {
        app.checkOrientationRequest();
        EXPECT_EQ(attempts + 1 + frame, ios::ViewController::AttemptRotationCount());
        EXPECT_TRUE(ZorvaHaveAllowedOrientationsChanged());
        EXPECT_EQ(automatic, app.rootViewController());
    }
    LogCapture log;
    // 5 is valid as a request for automatic rotation but is not an interface orientation, so there
    // is no controller for it.
    EXPECT_EQ(nullptr, app.createZorvaViewControllerForOrientation(5));
    EXPECT_EQ(1, log.Count("bad UIInterfaceOrientation provided"));
}

TEST_F(ViewHandlingTest, LaunchImageNamesGoFromTheMostFittingToThePlainName)
{
    OrientationMask portrait;
    portrait.portrait = true;
    // Names with the screen height come first and the plain name last, so a bundle with only a
    // general image still matches. The 667-point name carries no orientation, unlike the 736-point
    // one below.
    EXPECT_EQ(
        (std::vector<std::string>{"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}),
        LaunchImageNames(0, portrait, 375.0, 667.0, 1, 2.0));
    // The @3x name is tried even though the scale passed is 2, and the general @2x name stays as a
    // later choice.
    EXPECT_EQ((std::vector<std::string>{"LaunchImage-800-Portrait-736h", "LaunchImage-800-Portrait-736h@3x",
                                        "LaunchImage~736h", "LaunchImage@2x", "LaunchImage"}),
              LaunchImageNames(0, portrait, 414.0, 736.0, 1, 2.0));
    OrientationMask landscape;
    landscape.landscapeLeft = landscape.landscapeRight = true;
    // The other idiom uses names with the ~ipad ending and no height, and falls straight back to
    // the plain name.
    EXPECT_EQ((std::vector<std::string>{"LaunchImage-700-Landscape@2x~ipad", "LaunchImage"}),
              LaunchImageNames(1, landscape, 1024.0, 768.0, 3, 2.0));
    EXPECT_EQ((std::vector<std::string>{"LaunchImage"}), LaunchImageNames(0, portrait, 320.0, 480.0, 1, 1.0));
}

TEST_F(ViewHandlingTest, SplashShowsTheLaunchImageUnlessALaunchStoryboardStandsInItsPlace)
{
    // A real picture is needed because the test reads its pixel width; the check below makes an
    // unreadable file fail here and not later as a missing splash.
    std::ifstream png(std::string(ZORVA_SOURCE_DIR) + "/content/player/LaunchImage-800-667h@2x.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Stored under a general name that is only third for this screen, so the search has to pass
    // over the two missing names before it.
    WriteFile("LaunchImage@2x.png", bytes);
    WriteInfo("<key>UISupportedInterfaceOrientations</key><array>"
              "<string>UIInterfaceOrientationPortrait</string></array>"
              "<key>Zorva_LoadingActivityIndicatorStyle</key><integer>2</integer>");
    ViewHarnessController& app = Controller();
    app.createUI();
    ASSERT_NE(nullptr, SplashScreen::Instance());
    ASSERT_NE(nullptr, SplashScreen::Instance()->imageView());
    EXPECT_EQ(750u, SplashScreen::Instance()->imageView()->image()->pixelWidth());
    EXPECT_EQ(SplashScreenController::Instance(), app.window()->rootViewController());
    // Only portrait is listed in the Info.plist, which gives 1 << 1 = 2.
    EXPECT_EQ(2u, SplashScreenController::Instance()->supportedInterfaceOrientations());
    // The indicator spins over the splash; a second show keeps it.
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(nullptr, indicator);
    EXPECT_EQ(2, indicator->style());
    EXPECT_EQ(SplashScreen::Instance(), indicator->superview());
    // Asks for style 0 while the indicator of style 2 shows; the same object must remain.
    ShowActivityIndicator(SplashScreen::Instance(), 0);
    EXPECT_EQ(indicator, ActivityIndicator::Instance());
    // The game takes the window's place.
    GetShellFlags().engineStarted = true;
    // Takes down splash and indicator together and puts the main view directly into the window.
    app.showGameUI();
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    EXPECT_EQ(app.rootViewController(), app.window()->rootViewController());
    EXPECT_EQ(app.window(), app.zorvaView()->superview());
    // No indicator is left at this point, so the null result comes from the negative style and not
    // from one already showing.
    ShowActivityIndicator(app.zorvaView(), -1);
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());

    // A launch storyboard: no splash view and no indicator.
    m_Controller.reset();
    // Clears what the first launch left in the globals, as the tear-down does, so that the next
    // Controller call starts a second launch.
    DisplayManager::Destroy();
    GetShellFlags() = {};
    // The launch image is still in the folder, so this also shows that the storyboard takes
    // precedence over it.
    WriteFile("LaunchScreen.storyboardc");
    ViewHarnessController& storyboard = Controller();
    storyboard.createUI();
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    // Here the instance is the storyboard's own initial controller, so there is a splash
    // controller although there is no splash view.
    EXPECT_NE(nullptr, SplashScreenController::Instance());
    EXPECT_EQ(SplashScreenController::Instance(), storyboard.window()->rootViewController());
}
