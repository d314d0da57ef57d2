/*
 * Records what listener objects hear from the default notification centre and what a composite
 * render delegate hands on to its elements. The stub listeners append a short word to the shared
 * s_Heard, so one vector comparison checks both which callbacks arrived and in what order. What a
 * stub hears depends on the masks given to its constructor, not on which methods it overrides. The
 * fixture empties the log before a test and afterwards removes the addresses put in m_Subscribed,
 * so a test whose listeners subscribe has to list them there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegateListener.h"
#include "Classes/RenderPluginDelegate.h"

namespace
{
std::vector<std::string> s_Heard;

// Only the name is filled in, which suits handlers that ignore their argument. OnOpenURL looks up
// "url" in userInfo, so it is reached through ZorvaPostAppControllerNotification instead.
ios::Notification Named(const char* name)
{
    ios::Notification notification;
    notification.name = name;
    return notification;
}

// Each test's listeners leave the default centre when it ends.
class ListenerTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Heard.clear(); }
    void TearDown() override
    {
        // Locals of the test body are already destroyed when this runs, so the tokens serve as
        // addresses to look up and must not be dereferenced. Nothing may be posted between the end
        // of the body and this loop.
        for (const void* token : m_Subscribed)
            ios::NotificationCenter::Default().RemoveObserver(token);
    }
    void Post(const char* name) { ios::NotificationCenter::Default().Post(Named(name)); }
    std::vector<const void*> m_Subscribed;
};

// Both masks come from the constructor, so the same overrides can act as a listener for chosen
// notifications or, with 0 and 0, as one that must hear nothing.
class AppListener : public AppDelegateListener
{
public:
    AppListener(unsigned lifeCycle, unsigned app) : m_LifeCycle(lifeCycle), m_App(app) {}
    unsigned RespondsTo() const override { return m_LifeCycle; }
    unsigned AppRespondsTo() const override { return m_App; }
    void WillTerminate(const ios::Notification&) override { s_Heard.push_back("terminate"); }
    void OnOpenURL(const ios::Notification& n) override
    {
        // The suffix appears only if the notification carries the object registered through
        // ZorvaSetAppControllerObjects. Addresses are compared; the value of the int plays no
        // part.
        s_Heard.push_back("url:" + n.userInfo.at("url") + (n.object == &s_Controller ? " from controller" : ""));
    }
    void ApplicationDidReceiveMemoryWarning(const ios::Notification&) override { s_Heard.push_back("memory"); }
    static int s_Controller;

private:
    unsigned m_LifeCycle;
    unsigned m_App;
};
int AppListener::s_Controller = 0;

TEST_F(ListenerTest, AppDelegateListenersHearTheDelegatesNotificationsTheyImplement)
{
    AppListener listener(LifeCycleListener::kWillTerminate,
                         AppDelegateListener::kOnOpenURL | AppDelegateListener::kApplicationDidReceiveMemoryWarning);
    // It has the same handlers as the first listener but empty masks. If subscription ignored the
    // masks, each word would appear twice in the log.
    AppListener silent(0, 0);
    ZorvaAddAppDelegateListener(&listener);
    ZorvaAddAppDelegateListener(&silent);
    m_Subscribed = {&listener, &silent};
    // This has to precede the posts, because the logged "from controller" depends on the
    // registered object. It is cleared at the end of the test so that the pointer does not carry
    // over into later ones.
    ZorvaSetAppControllerObjects(&AppListener::s_Controller, nullptr);

    ZorvaPostAppControllerNotification(kZorvaOnOpenURL, {{"url", "zorva://level/3"}});
    // Neither listener's mask names this notification, so it leaves no entry in the log and its
    // observer count is expected to be 0.
    ZorvaPostAppControllerNotification(kZorvaDidReceiveLocalNotification, {});
    Post(ios::kApplicationDidReceiveMemoryWarningNotification);
    Post(ios::kApplicationWillTerminateNotification);
    // The listener's life-cycle mask holds only kWillTerminate, so this post must leave the log
    // unchanged.
    Post(ios::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ((std::vector<std::string>{"url:zorva://level/3 from controller", "memory", "terminate"}), s_Heard);
    EXPECT_EQ(0u, ios::NotificationCenter::Default().ObserverCount(kZorvaDidReceiveLocalNotification));
    ZorvaSetAppControllerObjects(nullptr, nullptr);
}

class PluginDelegate : public RenderPluginDelegate
{
public:
    PluginDelegate(std::string name, unsigned lifeCycle, unsigned render)
        : m_Name(std::move(name)), m_LifeCycle(lifeCycle), m_Render(render)
    {
    }
    unsigned RespondsTo() const override { return m_LifeCycle; }
    unsigned RenderRespondsTo() const override { return m_Render; }
    void MainDisplayInited(ZorvaDisplaySurfaceBase* surface) override
    {
        // The base call must stay: the surface is later read back through MainDisplaySurface(),
        // and this class does not store it itself.
        RenderPluginDelegate::MainDisplayInited(surface);
        s_Heard.push_back(m_Name + ":inited");
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { s_Heard.push_back(m_Name + ":before"); }
    void OnAfterMainDisplaySurfaceRecreate() override { s_Heard.push_back(m_Name + ":after"); }
    void OnFrameResolved() override { s_Heard.push_back(m_Name + ":frame"); }
    void DidBecomeActive(const ios::Notification&) override { s_Heard.push_back(m_Name + ":active"); }
    void DidFinishLaunching(const ios::Notification&) override { s_Heard.push_back(m_Name + ":launched"); }

private:
    std::string m_Name;
    unsigned m_LifeCycle;
    unsigned m_Render;
};

TEST_F(ListenerTest, ArrayDelegateForwardsOnlyWhatEachElementImplementsInArrayOrder)
{
    auto frameOnly = std::make_shared<PluginDelegate>("frame-only", 0, RenderPluginDelegate::kOnFrameResolved);
    auto everything = std::make_shared<PluginDelegate>(
        "all", LifeCycleListener::kDidBecomeActive | LifeCycleListener::kDidFinishLaunching,
        RenderPluginDelegate::kOnBeforeMainDisplaySurfaceRecreate |
            RenderPluginDelegate::kOnAfterMainDisplaySurfaceRecreate | RenderPluginDelegate::kOnFrameResolved);
    RenderPluginArrayDelegate array;
    array.SetDelegateArray({frameOnly, everything});
    m_Subscribed = {&array, frameOnly.get(), everything.get()};

    // The int only lends its address as a recognisable surface pointer. Nothing reached from here
    // may dereference it as a real surface.
    int surface = 0;
    array.MainDisplayInited(reinterpret_cast<ZorvaDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(reinterpret_cast<ZorvaDisplaySurfaceBase*>(&surface), array.MainDisplaySurface());
    EXPECT_EQ(reinterpret_cast<ZorvaDisplaySurfaceBase*>(&surface), everything->MainDisplaySurface());
    array.OnBeforeMainDisplaySurfaceRecreate(nullptr);
    array.OnAfterMainDisplaySurfaceRecreate();
    array.OnFrameResolved();
    // The inited call reaches both elements although no mask bit names it. The recreate pair
    // reaches only "all", and the resolved frame reaches both, in array order.
    EXPECT_EQ((std::vector<std::string>{"frame-only:inited", "all:inited", "all:before", "all:after",
                                        "frame-only:frame", "all:frame"}),
              s_Heard);

    // Did-become-active reaches "all" twice: once subscribed itself, once through the array, which subscribed
    // for the five forwarded notifications but not for did-finish-launching.
    s_Heard.clear();
    Post(ios::kApplicationDidBecomeActiveNotification);
    Post(ios::kApplicationDidFinishLaunchingNotification);
    EXPECT_EQ((std::vector<std::string>{"all:active", "all:active", "all:launched"}), s_Heard);
}

TEST_F(ListenerTest, EmptyArrayDelegateSubscribesItselfForTheForwardedNotificationsOnly)
{
    RenderPluginArrayDelegate array;
    m_Subscribed = {&array};
    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    const char* const forwarded[] = {
        ios::kApplicationDidBecomeActiveNotification, ios::kApplicationWillResignActiveNotification,
        ios::kApplicationDidEnterBackgroundNotification, ios::kApplicationWillEnterForegroundNotification,
        ios::kApplicationWillTerminateNotification};
    std::vector<size_t> before;
    for (const char* name : forwarded)
        before.push_back(center.ObserverCount(name));
    // Counts are compared with those taken beforehand because the default centre is shared, and
    // other observers may already be registered for these names.
    const size_t launchingBefore = center.ObserverCount(ios::kApplicationDidFinishLaunchingNotification);
    array.MainDisplayInited(nullptr);
    // The bound 5 is the length of forwarded; a name added there is checked only if this is raised
    // too.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(before[i] + 1, center.ObserverCount(forwarded[i])) << forwarded[i];
    EXPECT_EQ(launchingBefore, center.ObserverCount(ios::kApplicationDidFinishLaunchingNotification));
    Post(ios::kApplicationWillTerminateNotification); // forwards to nobody
}

// A delegate that swaps the array while a call is handed on: the pass ends with the array it began with.
class Swapper : public PluginDelegate
{
public:
    Swapper(RenderPluginArrayDelegate& owner) : PluginDelegate("swapper", 0, kOnFrameResolved), m_Owner(owner) {}
    void OnFrameResolved() override
    {
        PluginDelegate::OnFrameResolved();
        // This drops the array's reference to the very object whose method is running. The pass in
        // progress must keep its elements alive until it ends, or the swapper would be destroyed
        // inside its own call.
        m_Owner.SetDelegateArray({});
    }

private:
    RenderPluginArrayDelegate& m_Owner;
};

TEST_F(ListenerTest, ReplacingTheArrayDuringAPassFinishesThePassWithTheOldElements)
{
    RenderPluginArrayDelegate array;
    auto swapper = std::make_shared<Swapper>(array);
    auto last = std::make_shared<PluginDelegate>("last", 0, RenderPluginDelegate::kOnFrameResolved);
    array.SetDelegateArray({swapper, last});
    swapper.reset(); // the array held the only reference
    array.OnFrameResolved();
    // The first pass logs "swapper:frame" and "last:frame" even though the array was emptied after
    // the first of them. This second pass finds no elements and adds nothing, so the log stays at
    // two entries.
    array.OnFrameResolved();
    EXPECT_EQ((std::vector<std::string>{"swapper:frame", "last:frame"}), s_Heard);
    EXPECT_TRUE(array.GetDelegateArray().empty());
}
} // namespace
