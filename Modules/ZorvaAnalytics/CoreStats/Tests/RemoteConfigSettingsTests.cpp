/*
 * Checks how RemoteConfigSettings subscribes to a RemoteConfigStore and when its update callback
 * runs. A delivery reaches the subscribers at once, but the callback waits as a job until the
 * main-thread queue is run, so the tests deliver, run the queue and then read a global counter.
 * The counter is shared by all subscribers and has to be reset between steps.
 */
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigSettings.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
int g_PrefsUpdates = 0;
void CountUpdate(RemoteConfigSettings&)
{
    ++g_PrefsUpdates;
}

class RemoteConfigSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PrefsUpdates = 0;
        // The queue is global and may exist already; only a queue created here is destroyed in
        // TearDown.
        m_OwnQueue = GetBackgroundJobQueue() == nullptr;
        if (m_OwnQueue)
            CreateBackgroundJobQueue();
        store = RemoteConfigStore::Create();
    }
    void TearDown() override
    {
        // Runs leftover jobs while the store and queue still exist, so none is left to raise the
        // counter in a later test.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        store->Release();
        if (m_OwnQueue)
            DestroyBackgroundJobQueue();
    }
    void Deliver(const char* text)
    {
        store->ClearHash();
        store->OnConfigData(text, true, true, 200);
    }
    void RunMainThread() { GetBackgroundJobQueue()->ExecuteMainThreadJobs(); }

    RemoteConfigStore* store = nullptr;
    bool m_OwnQueue = false;
};
} // namespace

TEST_F(RemoteConfigSettingsTest, OnlyAnObjectSectionQueuesAnUpdate)
{
    RemoteConfigSettings prefs("prefs", &CountUpdate, 1);
    prefs.Attach(store);
    // Neither a repeated Attach nor one with null changes the subscription: the section still has
    // one callback.
    prefs.Attach(store);
    prefs.Attach(nullptr);
    EXPECT_EQ(store->GetSectionCallbacks("prefs").GetNumRegistered(), 1u);
    EXPECT_EQ(store->GetBeforeRequestCallbacks().GetNumRegistered(), 0u);
    RunMainThread();
    EXPECT_EQ(g_PrefsUpdates, 0);

    struct Case
    {
        const char* text;
        bool section;
    } cases[] = {
        {R"({"prefs":{"coins":3}})", true},
        {R"({"prefs":[1,2]})", false},
        {R"({"prefs":"text"})", false},
        {R"({"other":{}})", false},
    };
    for (const Case& c : cases)
    {
        g_PrefsUpdates = 0;
        Deliver(c.text);
        EXPECT_EQ(prefs.GetCurrentSection() != nullptr, c.section) << c.text;
        // The delivery counts as an update from the server even in the rows where the section is
        // missing or no object; only the queued callback depends on the section.
        EXPECT_TRUE(prefs.GetUpdatedFromServer());
        RunMainThread();
        EXPECT_EQ(g_PrefsUpdates, c.section ? 1 : 0) << c.text;
    }

    prefs.Detach();
    EXPECT_EQ(store->GetSectionCallbacks("prefs").GetNumRegistered(), 0u);
    // The counter is still 0 from the last row, which had no section, so it needs no reset before
    // this check.
    Deliver(R"({"prefs":{"coins":4}})");
    RunMainThread();
    EXPECT_EQ(g_PrefsUpdates, 0);
}

TEST_F(RemoteConfigSettingsTest, ForwardingSubscribersStoreTheUpdateAndAreRefusedBeyondTheCallbackRoom)
{
    Deliver(R"({"prefs":{"a":1}})");
    std::vector<std::unique_ptr<RemoteConfigSettings>> subscribers;
    // 128 subscribers fill the callback lists exactly, so the next one is refused.
    for (uint32_t i = 0; i < 128; ++i)
    {
        subscribers.push_back(std::make_unique<RemoteConfigSettings>("prefs", &CountUpdate, 0));
        subscribers.back()->Attach(store);
    }
    RunMainThread();
    EXPECT_EQ(g_PrefsUpdates, 128); // the first refresh under the lock finds the section
    EXPECT_EQ(store->GetUpdatedCallbacks().GetNumRegistered(), 128u);

    // Created after the 128 have attached, so the three failures counted belong to the one Attach
    // of extra.
    LogCapture log;
    RemoteConfigSettings extra("prefs", &CountUpdate, 0);
    extra.Attach(store);
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 3);
    EXPECT_EQ(store->GetUpdatedCallbacks().GetNumRegistered(), 128u);

    Deliver(R"({"prefs":{"a":2}})");
    EXPECT_TRUE(subscribers[0]->GetWasUpdatedFromServer());
    EXPECT_TRUE(subscribers[0]->GetSettingsChanged());
    EXPECT_EQ(subscribers[0]->GetServerResponse(), 200);
    // The refused subscriber never hears of the delivery, so its response stays at 0 while the
    // others have 200.
    EXPECT_EQ(extra.GetServerResponse(), 0);
    // Updates queued for subscribers destroyed before the main thread ran them do nothing.
    g_PrefsUpdates = 0;
    subscribers.clear();
    EXPECT_EQ(store->GetUpdatedCallbacks().GetNumRegistered(), 0u);
    RunMainThread();
    EXPECT_EQ(g_PrefsUpdates, 1); // only the one still alive
}
