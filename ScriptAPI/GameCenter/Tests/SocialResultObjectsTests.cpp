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
    EXPECT_EQ(0u, board->get_maxRange());
    EXPECT_EQ(0, board->get_scores()->Length());
    EXPECT_EQ(0, board->GetUserFilter()->Length());
    EXPECT_FALSE(board->get_loading());
    ASSERT_NE(nullptr, board->get_localUserScore());
    EXPECT_EQ(0, board->get_localUserScore()->get_value());
    EXPECT_EQ(-1, board->get_localUserScore()->get_rank());
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_title()));
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_localUserScore()->get_leaderboardID()));
    EXPECT_EQ("ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: "
              "'0' TimeScope: '2' UserFilter: '0'",
              Utf8(board->ToString()));
}
} // namespace
