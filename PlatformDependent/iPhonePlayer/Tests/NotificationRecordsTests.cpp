// Records of received notifications: remote payloads parsed into flat records, local notifications kept as
// copies, the device token and the registration error.

#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"

#include <gtest/gtest.h>

namespace
{
// Wraps the entries in a complete property list and parses it. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value; a failed parse is
// reported and the value is still returned.
ios::PropertyValue Plist(const std::string& dictionaryBody)
{
    ios::PropertyValue value;
    EXPECT_TRUE(ios::ParsePropertyList(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dictionaryBody + "</dict></plist>", value));
    return value;
}

class NotificationRecordsTest : public ::testing::Test
{
protected:
    // The received lists are shared by the process, so they are emptied after each test; the
    // counts below rely on starting from zero.
    void TearDown() override { ZorvaClearReceivedNotifications(); }
};

TEST_F(NotificationRecordsTest, RemotePayloadsBecomeFlatRecords)
{
    // A payload and the flat record expected from it. A plain alert text fills both title and
    // body, while an alert dictionary fills only what it contains. The view is shown unless
    // show-view says otherwise. Keys outside aps go to the user information, so a badge beside aps
    // does not set the badge number. A badge of 1e300 is limited to 2147483647.
    struct Case
    {
        const char* name;
        std::string payload;
        const char* title;
        const char* body;
        bool showView;
        int badge;
        const char* sound;
        std::vector<std::string> userInfoKeys; // empty: no user information
    } const cases[] = {
        {"plain-text alert",
         "<key>aps</key><dict><key>alert</key><string>Hi</string></dict>",
         "Hi",
         "Hi",
         true,
         0,
         "",
         {}},
        {"alert with only a body",
         "<key>aps</key><dict><key>alert</key><dict><key>body</key><string>B</string></dict></dict>",
         "",
         "B",
         true,
         0,
         "",
         {}},
        {"full aps",
         "<key>aps</key><dict><key>alert</key><dict><key>title</key><string>T</string><key>body</key>"
         "<string>B</string><key>show-view</key><false/></dict><key>badge</key><integer>5</integer>"
         "<key>sound</key><string>ding.caf</string></dict><key>level</key><integer>3</integer>",
         "T",
         "B",
         false,
         5,
         "ding.caf",
         {"level"}},
        {"no aps", "<key>a</key><string>x</string><key>b</key><dict/>", "", "", true, 0, "", {"a", "b"}},
        {"only aps", "<key>aps</key><dict/>", "", "", true, 0, "", {}},
        {"aps of the wrong kind",
         "<key>aps</key><string>x</string><key>badge</key><string>9</string>",
         "",
         "",
         true,
         0,
         "",
         {"badge"}},
        {"huge real badge",
         "<key>aps</key><dict><key>badge</key><real>1e300</real></dict>",
         "",
         "",
         true,
         2147483647,
         "",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaRecordRemoteNotification(Plist(c.payload));
        // New records are appended, so the last one belongs to this row.
        const RemoteNotificationRecord& record = *ZorvaReceivedRemoteNotifications().back();
        EXPECT_STREQ(c.title, record.title.c_str());
        EXPECT_STREQ(c.body, record.body.c_str());
        EXPECT_EQ(c.showView, record.showView);
        EXPECT_EQ(c.badge, record.badge);
        EXPECT_STREQ(c.sound, record.sound.c_str());
        if (c.userInfoKeys.empty())
        {
            // A payload with nothing besides aps has a null userInfo, not an empty dictionary.
            EXPECT_EQ(nullptr, record.userInfo);
            continue;
        }
        // An assertion, because the loop below dereferences the pointer.
        ASSERT_NE(nullptr, record.userInfo);
        std::vector<std::string> keys;
        for (const auto& entry : record.userInfo->dictionary)
            keys.push_back(entry.first);
        EXPECT_EQ(c.userInfoKeys, keys);
    }
    // No row removes its record, so the list must hold one for each.
    EXPECT_EQ(std::size(cases), ZorvaReceivedRemoteNotifications().size());
}

TEST_F(NotificationRecordsTest, RecordsLeaveTheListsWhenDestroyedAndTheLastTokenAndErrorAreKept)
{
    ZorvaRecordLocalNotification({{"alertBody", "Energy is full"}});
    ZorvaRecordLocalNotification({{"alertBody", "Come back"}});
    ZorvaRecordRemoteNotification(Plist("<key>aps</key><dict/>"));
    ASSERT_EQ(2u, ZorvaReceivedLocalNotifications().size());
    // Taken from the list before the destruction below; the pointer must not be used after that
    // call.
    LocalNotificationHolder* first = ZorvaReceivedLocalNotifications()[0];
    EXPECT_EQ("Energy is full", first->notification->at("alertBody"));
    ZorvaDestroyLocalNotification(first);
    ASSERT_EQ(1u, ZorvaReceivedLocalNotifications().size());
    // The remaining notification moves to index 0, so positions in the list are not stable across
    // a destruction.
    EXPECT_EQ("Come back", ZorvaReceivedLocalNotifications()[0]->notification->at("alertBody"));
    ZorvaDestroyRemoteNotification(ZorvaReceivedRemoteNotifications()[0]);
    EXPECT_TRUE(ZorvaReceivedRemoteNotifications().empty());
    // Null is accepted by both functions and does nothing harmful to the lists.
    ZorvaDestroyLocalNotification(nullptr);
    ZorvaDestroyRemoteNotification(nullptr);

    // Null tells that no token has arrived yet. After that, a later token replaces the earlier
    // one.
    EXPECT_EQ(nullptr, ZorvaRecordedDeviceToken());
    ZorvaRecordDeviceToken("aa");
    ZorvaRecordDeviceToken("bb");
    EXPECT_EQ("bb", *ZorvaRecordedDeviceToken());
    ZorvaRecordRegistrationError("");
    EXPECT_STREQ("unknown error", ZorvaRecordedRegistrationError().c_str());
    // As with the token, only the latest registration error is kept.
    ZorvaRecordRegistrationError("no network");
    EXPECT_STREQ("no network", ZorvaRecordedRegistrationError().c_str());
}
} // namespace
