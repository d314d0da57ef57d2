// The social sample opened with "-scene": the player has no Game Center, so its sign-in answers at once, and the
// script's callback logs false with the platform's text.

#include "Tools/build-player-data/SocialSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <string>

TEST_F(SampleSceneRunTest, TheSocialSampleSignInAnswersNotSupported)
{
    int status = -1;
    const std::string output = PlaySampleScene(social_sample_scene::kSceneName, {}, 3, "", status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string line = std::string(social_sample_scene::kSignInLine) + "False, GameCenter is not supported";
    const size_t at = output.find(line);
    EXPECT_NE(std::string::npos, at) << output;
    EXPECT_EQ(std::string::npos, output.find(line, at + 1)) << "once";
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}
