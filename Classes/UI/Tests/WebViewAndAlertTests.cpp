// The shell's web page over the game, its debug alert and URL opening: a page that cannot load shows the
// red error text, "Close" takes the page away and resumes the player, the alert blocks until "Ok" while
// the run loop keeps turning, and only absolute URLs reach the system (and, with the host window, the
// desktop's opener as one argument).

#include "Classes/UI/DebugAlert.h"
#include "Classes/UI/OpenURL.h"
#include "Classes/UI/WebViewController.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/AlertController.h"
#include "iOS/Application.h"
#include "iOS/Button.h"
#include "iOS/DisplayLink.h"
#include "iOS/HostWindow.h"
#include "iOS/RunLoop.h"
#include "iOS/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
double s_WebAlertClock = 0.0;
double WebAlertClock()
{
    return s_WebAlertClock;
}
void WebAlertSleep(double seconds)
{
    s_WebAlertClock += seconds;
}

// An application controller whose window the test builds: a key window with a root view controller.
class WindowOnlyController : public ZorvaAppController
{
public:
    explicit WindowOnlyController(ios::Window* window) { m_Window = window; }
    ~WindowOnlyController() override
    {
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        SetShellRequestHandler(kShellRequestHomeIndicator, nullptr);
        SetShellRequestHandler(kShellRequestSystemGestures, nullptr);
    }
};

class WebViewAndAlertTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        ios::RunLoop::Main().Reset();
        m_Window.setRootViewController(&m_Root);
        m_Window.makeKeyAndVisible();
        ios::Application::Shared().SetStatusBarHidden(true);
    }
    void TearDown() override
    {
        ios::AlertController::SetResponder(nullptr);
        ios::RunLoop::Main().SetClock(nullptr, nullptr);
        ios::RunLoop::Main().Reset();
        SetPlayerPauseState(kPlayerRunning);
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }
    // One turn of the main run loop that does not wait.
    static void Turn() { ios::RunLoop::Main().RunOnce(0.0); }

    BuildSettings* m_Build = nullptr;
    ios::ViewController m_Root;
    ios::Window m_Window{ios::Rect{0.0, 0.0, 320.0, 480.0}};
};

bool Contains(const std::vector<ios::View*>& views, const ios::View* view)
{
    for (const ios::View* v : views)
        if (v == view)
            return true;
    return false;
}
} // namespace

TEST_F(WebViewAndAlertTest, AFailedPageShowsTheErrorAndCloseResumesThePlayerAndLoadWorksAgain)
{
    WebViewController controller;
    ios::WebView* web = controller.webView();
    ios::Button* close = controller.closeButton();
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_EQ("Close", close->titleForState(ios::kControlStateNormal));
    EXPECT_EQ(448.0 + 16.0, close->center().y);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        SetPlayerPause(kPlayerPaused, false);
        controller.load("https://example.org/page");
        EXPECT_TRUE(Contains(m_Window.subviews(), web));
        EXPECT_TRUE(Contains(m_Window.subviews(), close));
        EXPECT_FALSE(ios::Application::Shared().IsStatusBarHidden());
        EXPECT_EQ("https://example.org/page", web->requestedURL());
        // The failure arrives on a later turn, as the platform's does.
        if (round == 0)
        {
            EXPECT_EQ("", web->shownHTML());
        }
        Turn();
        EXPECT_EQ(std::string("<html><center><font size=+5 color='red'>An error occurred:<br>") +
                      ios::kWebViewNoPageEngineError + "</font></center></html>",
                  web->shownHTML());
        EXPECT_EQ(kPlayerPaused, GetPlayerPause());

        close->sendActionsForControlEvents(ios::kControlEventTouchUpInside);
        EXPECT_EQ(nullptr, web->superview());
        EXPECT_EQ(nullptr, close->superview());
        EXPECT_TRUE(ios::Application::Shared().IsStatusBarHidden());
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    }
}

TEST_F(WebViewAndAlertTest, AControllerGoneBeforeTheFailureTakesItsViewsAlongAndHearsNothing)
{
    {
        WebViewController controller;
        controller.load("not a url");
        EXPECT_EQ("", controller.webView()->requestedURL());
        EXPECT_EQ(2u, m_Window.subviews().size());
    }
    EXPECT_TRUE(m_Window.subviews().empty());
    Turn();
}

TEST_F(WebViewAndAlertTest, DebugAlertBlocksUntilOkWhileThePumpTimersAndDisplayLinkRun)
{
    WindowOnlyController app(&m_Window);
    s_WebAlertClock = 0.0;
    ios::RunLoop::Main().SetClock(&WebAlertClock, &WebAlertSleep);
    int ticks = 0;
    ios::RunLoop::Main().AddTimer(0.05, 0.05, [&ticks] { ++ticks; });
    int frames = 0;
    ios::DisplayLink link([&frames] { ++frames; });
    link.addToRunLoop(ios::RunLoop::Main());

    std::string shown;
    ios::AlertController::SetResponder(
        [&](const char* title, const char* message)
        {
            const auto* alert = dynamic_cast<const ios::AlertController*>(m_Root.presentedViewController());
            if (alert != nullptr && shown.empty())
            {
                shown = std::string(title) + "|" + message + "|" + alert->actions().at(0).title + "|" +
                        (alert->presentedAnimated() ? "animated" : "still");
            }
            return s_WebAlertClock >= 1.0;
        });
    static int s_Pumps;
    s_Pumps = 0;
    ZorvaShowDebugAlert("Attach now", [] { ++s_Pumps; });

    EXPECT_EQ("Debug|Attach now|Ok|still", shown);
    // The last run of the loop ends its tenth of a second after the tap.
    const double elapsed = s_WebAlertClock;
    EXPECT_GE(elapsed, 1.0);
    EXPECT_LE(elapsed, 1.11);
    EXPECT_NEAR(10.0 * elapsed, s_Pumps, 1.0);
    EXPECT_NEAR(20.0 * elapsed, ticks, 1.0);
    EXPECT_NEAR(60.0 * elapsed, frames, 1.0);
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    EXPECT_EQ(0u, ios::AlertController::ShowingCount());
    link.invalidate();
}

TEST_F(WebViewAndAlertTest, DebugAlertWithoutAResponderIsAnsweredFromStandardInput)
{
    WindowOnlyController app(&m_Window);
    ios::RunLoop::Main().SetClock(&WebAlertClock, &WebAlertSleep);
    // Half a second after the alert shows, a line (or the input's end) arrives; until then it waits.
    for (const bool endOfInput : {false, true})
    {
        SCOPED_TRACE(endOfInput ? "end of input" : "a line");
        s_WebAlertClock = 0.0;
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        const int savedInput = dup(STDIN_FILENO);
        ASSERT_GE(dup2(ends[0], STDIN_FILENO), 0);
        close(ends[0]);
        bool answered = false;
        ios::RunLoop::Main().PerformAfterDelay(0.5,
                                               [&]
                                               {
                                                   if (endOfInput)
                                                       answered = close(ends[1]) == 0;
                                                   else
                                                       answered = write(ends[1], "go on\n", 6) == 6;
                                               });
        ZorvaShowDebugAlert("Attach now", nullptr);
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
        if (!endOfInput)
            close(ends[1]);
        EXPECT_TRUE(answered);
        EXPECT_GE(s_WebAlertClock, 0.5);
        EXPECT_LE(s_WebAlertClock, 0.65);
        EXPECT_EQ(nullptr, m_Root.presentedViewController());
        EXPECT_EQ(0u, ios::AlertController::ShowingCount());
    }
}

TEST_F(WebViewAndAlertTest, OnlyAbsoluteURLsAreOpened)
{
    struct Case
    {
        const char* text;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"mailto:someone@example.org", true},
        {"zorva+game-1.0:level/3", true},
        {"https://example.org/a%20b", true},
        {"https://example.org/$(true);x='1'", true},
        {"", false},
        {"example.org/page", false},
        {"/local/file", false},
        {"1http://example.org", false},
        {"-x:y", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nx", false},
        {"https://example.org/%2", false},
        {"https://example.org/%zz", false},
        {"https://example.org/#a#b", false},
        {"https://example.org/\"quoted\"", false},
    };
    for (const Case& c : cases)
    {
        ios::Application::Shared().ClearOpenedURLs();
        ZorvaOpenURL(c.text);
        EXPECT_EQ(c.opened ? 1u : 0u, ios::Application::Shared().OpenedURLs().size()) << c.text;
    }
    ios::Application::Shared().ClearOpenedURLs();
    ZorvaOpenURL(nullptr);
    EXPECT_TRUE(ios::Application::Shared().OpenedURLs().empty());
}

TEST(OpenURLWithHostWindow, OnlyWebAndMailURLsReachTheDesktopOpenerAsOneArgument)
{
    // A stand-in opener first on the path adds its arguments to a record, one a line; beside it, a program
    // "ran" that a shell reading the URL would run.
    TemporaryFolder folder;
    const std::string record = folder.Path("arguments");
    folder.WriteFile("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " + record + "\n");
    folder.WriteFile("ran", "#!/bin/sh\ntouch " + folder.Path("ran-was-run") + "\n");
    chmod(folder.Path("xdg-open").c_str(), 0755);
    chmod(folder.Path("ran").c_str(), 0755);
    const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (folder.Path() + ":" + oldPath).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));

    // A local file and a launcher's scheme are recorded and never handed to the desktop. Separators, quotes
    // and substitutions a shell would act on stay inside the one argument. The web address goes last: once
    // it is in the record, every opener started before it has had its turn.
    const std::string file = "file:///etc/hostname";
    const std::string launcher = "x-launcher:ran";
    const std::string url = "https://example.org/a;ran;b?q=$(ran)&r='x'&s=`";
    const std::string valid = "HTTPS://example.org/a;ran;b?q=$(ran)&r='x'";
    ios::Application::Shared().ClearOpenedURLs();
    testing::internal::CaptureStdout();
    for (const std::string& text : {file, launcher, url, valid})
        ZorvaOpenURL(text.c_str());
    for (int i = 0; i < 500 && folder.ReadFile("arguments").find(valid) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string printed = testing::internal::GetCapturedStdout();
    ios::HostWindow::Close();
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_EQ(valid + "\n", folder.ReadFile("arguments"));
    EXPECT_FALSE(folder.Exists("ran-was-run"));
    // The text with a backquote makes no URL and opens nothing; the other three are recorded.
    EXPECT_EQ((std::vector<std::string>{file, launcher, valid}), ios::Application::Shared().OpenedURLs());
    EXPECT_EQ("Not opening \"file\" on the desktop: only http, https and mailto addresses go to it\n"
              "Not opening \"x-launcher\" on the desktop: only http, https and mailto addresses go to it\n",
              printed);
}
