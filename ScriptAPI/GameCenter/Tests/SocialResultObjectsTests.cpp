// The social result objects: their defaults, the conversions of the bridge's records into them, and their text
// forms.

#include "ScriptAPI/GameCenter/Tests/SocialPlatformTest.h"

namespace
{
using namespace ZorvaEngine::SocialPlatforms;
using namespace ZorvaEngine::SocialPlatforms::GameCenter;

class SocialResultObjectsTest : public SocialPlatformTest
{
};

TEST_F(SocialResultObjectsTest, ANewLeaderboardHasItsDefaults)
{
    SocialLeaderboard* board = Tarvik::New<SocialLeaderboard>();
    EXPECT_EQ(1, board->get_range().from);
    EXPECT_EQ(10, board->get_range().count);
    EXPECT_EQ(0, board->get_userScope());
    EXPECT_EQ(2, board->get_timeScope());
    // The maximum range is unsigned, unlike the other numbers here; the text form test further
    // down relies on that.
    EXPECT_EQ(0u, board->get_maxRange());
    EXPECT_EQ(0, board->get_scores()->Length());
    EXPECT_EQ(0, board->GetUserFilter()->Length());
    EXPECT_FALSE(board->get_loading());
    ASSERT_NE(nullptr, board->get_localUserScore());
    EXPECT_EQ(0, board->get_localUserScore()->get_value());
    EXPECT_EQ(-1, board->get_localUserScore()->get_rank());
    // Title and local score take the same default text as the board's id; the text form below pins
    // it to 'unknown'.
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_title()));
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_localUserScore()->get_leaderboardID()));
    // The range prints as start and count, not as start and end: [1,10] means ten entries from 1.
    // Scores and UserFilter print their lengths.
    EXPECT_EQ("ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: "
              "'0' TimeScope: '2' UserFilter: '0'",
              Utf8(board->ToString()));
}
} // namespace

namespace
{
using namespace ZorvaEngine::SocialPlatforms;
using namespace ZorvaEngine::SocialPlatforms::GameCenter;

class SocialRecordsTest : public SocialPlatformTest
{
};

TEST_F(SocialRecordsTest, AScoreValueIsTheHighWordTimesTwoToThe32PlusTheLowWord)
{
    struct Case
    {
        uint32_t low;
        int32_t high;
        int64_t value;
    };
    // The low word must be widened as unsigned. For low 5 and high 1 the value is 4294967296 + 5 =
    // 4294967301; for low 0xFFFFFFFF and high -1 it is -4294967296 + 4294967295 = -1. A
    // sign-extended low word would turn the first case into -1 and the last into
    // 0x7FFFFFFE80000000.
    const Case cases[] = {{0xFFFFFFFFu, 0, 4294967295ll},
                          {0, -1, -4294967296ll},
                          {5, 1, 4294967301ll},
                          {0xFFFFFFFFu, -1, -1},
                          {0x80000000u, 0x7FFFFFFF, INT64_C(0x7FFFFFFF80000000)}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.low) + ", " + std::to_string(test.high));
        GcScoreData record = {Text("hi"), test.low, test.high, 0, Text("f"), Text("p1"), 4};
        SocialScore* score = record.ToScore();
        EXPECT_EQ(test.value, score->get_value());
        EXPECT_EQ("hi", Utf8(score->get_leaderboardID()));
        EXPECT_EQ("p1", Utf8(score->get_userID()));
        EXPECT_EQ("f", Utf8(score->get_formattedValue()));
        EXPECT_EQ(4, score->get_rank());
    }
}

TEST_F(SocialRecordsTest, RecordDatesCountSecondsFrom1970WithNoKind)
{
    struct Case
    {
        int32_t seconds;
        int32_t year, month, day, hour, minute, second;
    };
    // 86400 + 3661 is one day, one hour, one minute and one second, hence January 2, 01:01:01. The
    // -1 shows that dates before 1970 count backwards, and 2147483647 is the largest value the
    // field can hold.
    const Case cases[] = {{0, 1970, 1, 1, 0, 0, 0},
                          {86400 + 3661, 1970, 1, 2, 1, 1, 1},
                          {-1, 1969, 12, 31, 23, 59, 59},
                          {2147483647, 2038, 1, 19, 3, 14, 7}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.seconds);
        GcAchievementData achievement = {Text("a"), 10.0, 0, 0, test.seconds};
        GcScoreData score = {Text("b"), 1, 0, test.seconds, Text("1"), Text("p"), 1};
        // Both record types must give the same date for the same seconds, so one set of checks
        // runs over the two converted dates.
        for (const Tarvik::DateTime date :
             {achievement.ToAchievement()->get_lastReportedDate(), score.ToScore()->get_date()})
        {
            // The seconds are not shifted into a time zone and the kind says so. A score built
            // from a board and a value is different: it takes the current time with the local
            // kind.
            EXPECT_EQ(Tarvik::DateTime::kUnspecified, date.GetKind());
            EXPECT_EQ(test.year, date.Year());
            EXPECT_EQ(test.month, date.Month());
            EXPECT_EQ(test.day, date.Day());
            EXPECT_EQ(test.hour, date.Hour());
            EXPECT_EQ(test.minute, date.Minute());
            EXPECT_EQ(test.second, date.Second());
        }
    }
}

TEST_F(SocialRecordsTest, FlagsConvertByTheirTests)
{
    struct Case
    {
        int32_t flag;
        bool isFriend; // == 1
        bool nonZero;  // != 0
    };
    // The values 2 and -1 separate the two tests: they are not equal to 1, so no friend, yet
    // nonzero, so completed and hidden. With only 0 and 1, exchanging the tests would go
    // unnoticed.
    const Case cases[] = {{1, true, true}, {0, false, false}, {2, false, true}, {-1, false, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.flag);
        GcUserProfileData user = {Text("Ann"), Text("G:1"), test.flag, nullptr};
        SocialUserProfile* profile = user.ToUserProfile();
        EXPECT_EQ(test.isFriend, profile->get_isFriend());
        EXPECT_EQ("Ann", Utf8(profile->get_userName()));
        EXPECT_EQ("G:1", Utf8(profile->get_id()));
        // The state does not depend on the flag: a converted profile is in state 3 even when it is
        // a friend.
        EXPECT_EQ(3, profile->get_state());

        GcAchievementData record = {Text("a1"), 42.5, test.flag, test.flag, 0};
        SocialAchievement* achievement = record.ToAchievement();
        EXPECT_EQ(test.nonZero, achievement->get_completed());
        EXPECT_EQ(test.nonZero, achievement->get_hidden());
        EXPECT_EQ(42.5, achievement->get_percentCompleted());
        EXPECT_EQ("a1", Utf8(achievement->get_id()));

        GcAchievementDescriptionData description = {Text("d1"), Text("T"), nullptr, Text("yes"),
                                                    Text("no"), test.flag, 15};
        SocialAchievementDescription* converted = description.ToAchievementDescription();
        EXPECT_EQ(test.nonZero, converted->get_hidden());
        EXPECT_EQ(15, converted->get_points());
        // Points come before the hidden flag in the text, although the record holds them the other
        // way round. The image is left out, so a null one does no harm here.
        EXPECT_EQ("d1 - T - yes - no - 15 - " + std::string(test.nonZero ? "True" : "False"),
                  Utf8(converted->ToString()));
    }
}

TEST_F(SocialRecordsTest, AProfileIsStoredOnlyInsideItsArray)
{
    GcUserProfileData user = {Text("Ann"), Text("G:1"), 1, nullptr};
    Tarvik::Array<SocialUserProfile*>* array = Tarvik::Array<SocialUserProfile*>::New(2);
    // One index below the array, the first one past its end and one far beyond it. Each is refused
    // with a single log entry, and both slots stay null.
    for (const int32_t number : {-1, 2, 7})
    {
        m_Log->Clear();
        user.StoreInto(array, number);
        EXPECT_EQ(1, m_Log->Count("Game Center: no user profile slot " + std::to_string(number) + " of 2")) << number;
    }
    EXPECT_EQ(nullptr, (*array)[0]);
    EXPECT_EQ(nullptr, (*array)[1]);
    user.StoreInto(array, 1);
    ASSERT_NE(nullptr, (*array)[1]);
    EXPECT_EQ("G:1", Utf8((*array)[1]->get_id()));
    Tarvik::Array<SocialUserProfile*>* none = nullptr;
    // A missing array raises instead of being logged, since it has no length to hold the index
    // against.
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { user.StoreInto(none, 0); }));
}

class SocialObjectsTest : public SocialPlatformTest
{
};

TEST_F(SocialObjectsTest, NewObjectsHaveTheirDefaults)
{
    SocialUserProfile* profile = Tarvik::New<SocialUserProfile>();
    EXPECT_EQ("Uninitialized", Utf8(profile->get_userName()));
    EXPECT_EQ("0", Utf8(profile->get_id()));
    EXPECT_FALSE(profile->get_isFriend());
    EXPECT_EQ(3, profile->get_state());
    ASSERT_NE(nullptr, profile->get_image());
    EXPECT_EQ(32, profile->get_image()->get_width());
    EXPECT_EQ(32, profile->get_image()->get_height());
    // The order is id, name, friend flag, state; the image does not appear.
    EXPECT_EQ("0 - Uninitialized - False - 3", Utf8(profile->ToString()));

    SocialLocalUser* user = Tarvik::New<SocialLocalUser>();
    EXPECT_EQ("0", Utf8(user->get_id()));
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_underage());
    // The friends start as an empty array and not as null, so a script can read the length before
    // any friends were loaded.
    EXPECT_EQ(0, user->get_friends()->Length());

    SocialAchievement* unknown = Tarvik::New<SocialAchievement>();
    EXPECT_EQ("unknown", Utf8(unknown->get_id()));
    EXPECT_EQ(0.0, unknown->get_percentCompleted());

    SocialAchievement* achievement = Tarvik::New<SocialAchievement>(Text("a1"), 12.5);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    // Zero ticks is the first of January of year 1, which the text form below prints in full.
    EXPECT_EQ(0, achievement->get_lastReportedDate().Ticks()) << "the minimum date";
    EXPECT_EQ("a1 - 12.5 - False - False - 01/01/0001 00:00:00", Utf8(achievement->ToString()));
}

TEST_F(SocialObjectsTest, AScoreFromABoardAndAValueIsDatedNow)
{
    // The constructor reads the clock itself, so the date can only be held between two readings.
    // Equality is allowed on both sides because the clock may not advance between the calls.
    const Tarvik::DateTime before = Tarvik::DateTime::Now();
    // The value needs more than 32 bits, so a constructor that narrowed it would fail. The cast
    // comes before the shift because shifting a 32-bit int by 40 is undefined.
    SocialScore* score = Tarvik::New<SocialScore>(Text("hi"), int64_t(1) << 40);
    const Tarvik::DateTime after = Tarvik::DateTime::Now();
    EXPECT_LE(before.Ticks(), score->get_date().Ticks());
    EXPECT_GE(after.Ticks(), score->get_date().Ticks());
    EXPECT_EQ(Tarvik::DateTime::kLocal, score->get_date().GetKind());
    EXPECT_EQ(int64_t(1) << 40, score->get_value());
    EXPECT_EQ(-1, score->get_rank());
    EXPECT_EQ("0", Utf8(score->get_userID()));
    // The formatted value is a fixed default and is not derived from the value, which is 2 to the
    // 40 here.
    EXPECT_EQ("0", Utf8(score->get_formattedValue()));

    GcScoreData record = {Text("hi"), 7, 0, 86400, Text("7 pts"), Text("p1"), 2};
    // The text form prints the plain value 7 and not the formatted "7 pts". The date puts the
    // month first: 86400 seconds is January 2, printed as 01/02/1970.
    EXPECT_EQ("Rank: '2' Value: '7' Category: 'hi' PlayerID: 'p1' Date: '01/02/1970 00:00:00'",
              Utf8(record.ToScore()->ToString()));
}

TEST_F(SocialObjectsTest, AssigningADescriptionsImageKeepsTheRest)
{
    // Two separate textures, so that comparing pointers shows which one the description holds.
    ZorvaEngine::Texture2D* first = Tarvik::New<ZorvaEngine::Texture2D>(4, 4);
    ZorvaEngine::Texture2D* second = Tarvik::New<ZorvaEngine::Texture2D>(8, 8);
    SocialAchievementDescription* description = Tarvik::New<SocialAchievementDescription>(
        Text("d1"), Text("Title"), first, Text("done"), Text("todo"), true, 20);
    description->AssignImage(second);
    EXPECT_EQ(second, description->get_image());
    EXPECT_EQ("d1", Utf8(description->get_id()));
    EXPECT_EQ("Title", Utf8(description->get_title()));
    EXPECT_EQ("done", Utf8(description->get_achievedDescription()));
    EXPECT_EQ("todo", Utf8(description->get_unachievedDescription()));
    EXPECT_TRUE(description->get_hidden());
    EXPECT_EQ(20, description->get_points());
}

TEST_F(SocialObjectsTest, ALeaderboardsTextFormNeedsItsScoresAndFilter)
{
    SocialLeaderboard* board = Tarvik::New<SocialLeaderboard>();
    // The three slots are null, which is enough here: the text form reads the array's length and
    // not its entries.
    board->AssignScores(Tarvik::Array<SocialScore*>::New(3));
    board->UserFilter(Tarvik::Array<Tarvik::String*>::New(2));
    // This is above the largest signed 32-bit number, 2147483647; printed as signed it would read
    // -294967296.
    board->AssignMaxRange(4000000000u);
    EXPECT_EQ("ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '4000000000' Scores: '3' "
              "UserScope: '0' TimeScope: '2' UserFilter: '2'",
              Utf8(board->ToString()));
    board->AssignScores(nullptr);
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { board->ToString(); }));
    // The scores are put back before the filter is taken away, so the second exception can come
    // only from the missing filter.
    board->AssignScores(Tarvik::Array<SocialScore*>::New(0));
    board->UserFilter(nullptr);
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { board->ToString(); }));
}
} // namespace
