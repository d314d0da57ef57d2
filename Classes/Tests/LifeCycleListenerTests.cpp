/*
 * Checks that a listener added through ZorvaAddLifeCycleListener is subscribed only to the
 * notifications whose bits its RespondsTo mask carries. The recording listener answers a mask
 * given at construction and logs what reaches it; the test posts both notifications to the default
 * center and compares the logs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/LifeCycleListener.h"

namespace
{
class RecordingListener : public LifeCycleListener
{
public:
    explicit RecordingListener(unsigned methods) : m_Methods(methods) {}
    unsigned RespondsTo() const override { return m_Methods; }
    void DidBecomeActive(const ios::Notification& n) override { heard.push_back("active:" + n.name); }
    void WillTerminate(const ios::Notification& n) override { heard.push_back("terminate:" + n.name); }

    std::vector<std::string> heard;

private:
    unsigned m_Methods;
};

TEST(LifeCycleListenerTest, ListenersHearExactlyTheMethodsTheyImplement)
{
    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    RecordingListener none(0);
    RecordingListener active(LifeCycleListener::kDidBecomeActive);
    // The center is shared, so the count is compared with its earlier value, not with zero.
    const size_t before = center.ObserverCount(ios::kApplicationWillTerminateNotification);
    ZorvaAddLifeCycleListener(&none);
    ZorvaAddLifeCycleListener(&active);
    EXPECT_EQ(before, center.ObserverCount(ios::kApplicationWillTerminateNotification));

    ios::Notification becameActive;
    becameActive.name = ios::kApplicationDidBecomeActiveNotification;
    ios::Notification terminates;
    terminates.name = ios::kApplicationWillTerminateNotification;
    center.Post(becameActive);
    center.Post(terminates);
    EXPECT_TRUE(none.heard.empty());
    EXPECT_EQ((std::vector<std::string>{std::string("active:") + ios::kApplicationDidBecomeActiveNotification}),
              active.heard);
    // Both listeners live on the stack, so the center must forget them before the test returns.
    center.RemoveObserver(&active);
    center.RemoveObserver(&none);
}
} // namespace
