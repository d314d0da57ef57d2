// Local-notification actions as messages to script objects: "object:method:argument" is queued for the
// object once the engine said "ZorvaReady", and waits for it before.

#include "Classes/LocalNotificationAppController.h"
#include "Runtime/Scripting/PluginMessageQueue.h"
#include "iOS/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct QueuedMessage
{
    std::string object, method, argument;
    bool operator==(const QueuedMessage&) const = default;
};

// Empties the engine's message queue and returns its content in queue order. The lock is held over
// both the copy and the clear: a message queued between the two would otherwise be dropped without
// being returned.
std::vector<QueuedMessage> TakeQueuedMessages()
{
    PluginMessageQueue& queue = PluginMessageQueue::Get();
    Mutex::AutoLock lock(queue.lock);
    std::vector<QueuedMessage> taken;
    // Null pointers become empty strings, since a std::string must not be built from null.
    for (const PluginMessage& message : queue.messages)
        taken.push_back({message.objectName ? message.objectName : "", message.methodName ? message.methodName : "",
                         message.argument.text ? message.argument.text : ""});
    queue.messages.clear_dealloc();
    return taken;
}

class LocalNotificationActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ready flag and the queue outlive a test. With the flag left set, the actions of a
        // later test would be sent at once instead of waiting.
        ZorvaResetLocalNotificationEngineReady();
        TakeQueuedMessages();
    }
    void TearDown() override
    {
        ZorvaResetLocalNotificationEngineReady();
        TakeQueuedMessages();
    }
    static void PostReady() { ios::NotificationCenter::Default().Post(ios::Notification{"ZorvaReady", nullptr, {}}); }
};

TEST_F(LocalNotificationActionTest, TheDelegateClassIsReplacedBeforeTheProgramStarts)
{
    EXPECT_STREQ("LocalNotificationAppController", ZorvaGetAppControllerClassName());
}

TEST_F(LocalNotificationActionTest, IdentifiersOfThreePartsBecomeMessagesAndEveryActionCompletes)
{
    LocalNotificationAppController controller;
    // No action waited for it: the post alone makes the engine ready.
    PostReady();
    EXPECT_TRUE(ZorvaLocalNotificationEngineReady());
    struct Case
    {
        // An identifier needs exactly two colons. "Shop::" splits into three parts, two of them
        // empty, and is sent; one colon gives two parts and three colons give four, and neither
        // sends anything.
        const char* identifier;
        std::vector<QueuedMessage> sent;
    } const cases[] = {
        {"Shop:OnNotificationAction:42", {{"Shop", "OnNotificationAction", "42"}}},
        {"Shop::", {{"Shop", "", ""}}},
        {"Shop:OnNotificationAction", {}},
        {"Shop:OnNotificationAction:a:b", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        int completed = 0;
        controller.handleActionWithIdentifier(c.identifier, {{"alertBody", "x"}}, [&] { ++completed; });
        // Completion runs once even for an identifier that sends nothing.
        EXPECT_EQ(1, completed);
        // Taking the messages also empties the queue for the next case.
        EXPECT_EQ(c.sent, TakeQueuedMessages());
    }
    // No completion handler is fine too.
    controller.notifyZorvaOfAction("Shop:Buy:1", {}, nullptr);
    EXPECT_EQ((std::vector<QueuedMessage>{{"Shop", "Buy", "1"}}), TakeQueuedMessages());
}

TEST_F(LocalNotificationActionTest, ActionsBeforeTheEngineIsReadyWaitAndArriveWhenItIs)
{
    LocalNotificationAppController controller;
    // Compared again after the post, to show that waiting actions leave no observer behind.
    const size_t observersBefore = ios::NotificationCenter::Default().ObserverCount("ZorvaReady");
    int completed = 0;
    // The two actions differ only in their argument, which makes the order of arrival visible.
    controller.handleActionWithIdentifier("Hud:Show:first", {}, [&] { ++completed; });
    controller.handleActionWithIdentifier("Hud:Show:second", {}, [&] { ++completed; });
    EXPECT_FALSE(ZorvaLocalNotificationEngineReady());
    // The completion handler is held back together with the message.
    EXPECT_EQ(0, completed);
    EXPECT_TRUE(TakeQueuedMessages().empty());

    PostReady();
    EXPECT_TRUE(ZorvaLocalNotificationEngineReady());
    EXPECT_EQ(2, completed);
    EXPECT_EQ((std::vector<QueuedMessage>{{"Hud", "Show", "first"}, {"Hud", "Show", "second"}}), TakeQueuedMessages());
    EXPECT_EQ(observersBefore, ios::NotificationCenter::Default().ObserverCount("ZorvaReady"));

    // Once ready, at once.
    controller.handleActionWithIdentifier("Hud:Show:third", {}, [&] { ++completed; });
    EXPECT_EQ(3, completed);
    EXPECT_EQ((std::vector<QueuedMessage>{{"Hud", "Show", "third"}}), TakeQueuedMessages());
}
} // namespace
