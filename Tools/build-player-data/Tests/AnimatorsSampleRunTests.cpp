// The animation components' sample opened with "-scene": the Bouncer's legacy animation plays from its wake,
// its clip's event reaches the sample script once it is logged, and the block moves; the Slider's Animator
// brings it to the end of its slide, where the screenshot shows it, and the Follower's position constraint
// brings it there too; the Swapper's legacy clip shows its first sprite and colour before its key and the wider
// second sprite in the second colour after it; no error line.

#include "Tools/build-player-data/AnimatorsSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include "Tests/Support/PNGFile.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The colour at (x, y) in world units: the camera looks at y = 0.5 with half a height of 4.5 units; rows count
// from the top.
std::vector<int> ColourAt(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels, float x, float y)
{
    const size_t channels = pixels.size() / (size_t(width) * height);
    const double unit = double(height) / 9.0;
    const size_t column = size_t(double(width) / 2.0 + x * unit);
    const size_t row = size_t(double(height) / 2.0 - (y - 0.5) * unit);
    const uint8_t* p = &pixels[(row * width + column) * channels];
    return std::vector<int>{p[0], p[1], p[2]};
}

bool Near(const std::vector<int>& got, const std::vector<int>& want)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - want[c]) > 4)
            return false;
    return true;
}

// The checks read one run of the sample: 25 frames of a tenth, 2.5 s of game time, "swap-early.png" at frame 3,
// "early.png" at frame 24 and "late.png" at the last.
class AnimatorsSampleRunTest : public GameRunTest
{
protected:
    std::string PlayAnimators(int& status)
    {
        m_NamePlayer = false;
        m_Folder.WriteFile("animators.txt",
                           "3 screenshot swap-early.png\n24 screenshot early.png\n25 screenshot late.png\n");
        return PlayGameShared(
            {"-scene", animators_sample_scene::kSceneName, "-timestep", "0.1", "-input", m_Folder.Path("animators.txt")},
            status, "25");
    }
};
} // namespace

TEST_F(AnimatorsSampleRunTest, TheAnimatorsSampleBouncesAndItsEventReachesTheScript)
{
    int status = -1;
    // The event's half-second mark passes three times, the script logs the first.
    const std::string output = PlayAnimators(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string line = animators_sample_scene::kEventLine;
    const size_t first = output.find(line);
    ASSERT_NE(std::string::npos, first) << output;
    EXPECT_EQ(std::string::npos, output.find(line, first + line.size())) << "logged once";

    // The block's middle row in each picture: it moves from one frame to the next (the frame before the last).
    std::vector<double> rows;
    for (const char* shot : {"early.png", "late.png"})
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(shot), width, height, pixels) && width > 0 && height > 0) << shot;
        const size_t channels = pixels.size() / (size_t(width) * height);
        double sum = 0.0;
        size_t count = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(int(p[c]) - int(animators_sample_scene::kBouncerColor[c] * 255.0f)) <= 4;
                if (near)
                {
                    sum += y;
                    ++count;
                }
            }
        ASSERT_GT(count, 1000u) << shot << " shows the block";
        rows.push_back(sum / double(count));
    }
    EXPECT_GT(*std::max_element(rows.begin(), rows.end()) - *std::min_element(rows.begin(), rows.end()), 20.0)
        << rows[0] << " " << rows[1];

    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);)
        EXPECT_TRUE(text.rfind("Extensions:", 0) == 0 || text.find("rror") == std::string::npos) << text;
}

TEST_F(AnimatorsSampleRunTest, TheAnimatorsSampleSlidesTheSliderToItsEndAndTheFollowerFollows)
{
    namespace scene = animators_sample_scene;
    int status = -1;
    // 1.5 s past the end of the one-second slide, which holds its last key.
    const std::string output = PlayAnimators(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const std::string line : {scene::kSliderLine, scene::kFollowerLine})
    {
        const size_t first = output.find(line);
        ASSERT_NE(std::string::npos, first) << line << "\n" << output;
        EXPECT_EQ(std::string::npos, output.find(line, first + line.size())) << line << " logged once";
    }

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("late.png"), width, height, pixels) && width > 0 && height > 0);
    const auto colourAt = [&](float x, float y) { return ColourAt(width, height, pixels, x, y); };
    const std::vector<int> slider{scene::kSliderColor[0], scene::kSliderColor[1], scene::kSliderColor[2]};
    std::vector<int> background;
    for (float value : scene::kBackground)
        background.push_back(int(value * 255.0f + 0.5f));
    const std::vector<int> follower{scene::kFollowerColor[0], scene::kFollowerColor[1], scene::kFollowerColor[2]};
    for (const auto& [y, colour] : {std::pair{scene::kSliderY, slider}, std::pair{scene::kFollowerY, follower}})
    {
        const std::vector<int> atEnd = colourAt(2.0f, y);
        const std::vector<int> atStart = colourAt(-2.0f, y);
        EXPECT_TRUE(Near(atEnd, colour)) << y << ": " << atEnd[0] << " " << atEnd[1] << " " << atEnd[2];
        EXPECT_TRUE(Near(atStart, background)) << y << ": " << atStart[0] << " " << atStart[1] << " " << atStart[2];
    }
}

TEST_F(AnimatorsSampleRunTest, TheSwappersLegacyClipShowsItsSecondSpriteAndColourAfterTheKey)
{
    namespace scene = animators_sample_scene;
    int status = -1;
    const std::string output = PlayAnimators(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::vector<int> background, colours[2];
    for (float value : scene::kBackground)
        background.push_back(int(value * 255.0f + 0.5f));
    for (int i = 0; i < 2; ++i)
        colours[i] = {scene::kSwapperColors[i][0], scene::kSwapperColors[i][1], scene::kSwapperColors[i][2]};
    // Three quarters of a unit right of the centre: outside the first sprite (one unit wide), inside the second.
    const float x = scene::kSwapperPosition[0], y = scene::kSwapperPosition[1], beside = x + 0.75f;
    const struct
    {
        const char* shot;
        int shown;
    } shots[] = {{"swap-early.png", 0}, {"late.png", 1}};
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.shot);
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(shot.shot), width, height, pixels) && width > 0 && height > 0);
        const std::vector<int> centre = ColourAt(width, height, pixels, x, y);
        const std::vector<int> side = ColourAt(width, height, pixels, beside, y);
        EXPECT_TRUE(Near(centre, colours[shot.shown])) << centre[0] << " " << centre[1] << " " << centre[2];
        EXPECT_TRUE(Near(side, shot.shown == 1 ? colours[1] : background)) << side[0] << " " << side[1] << " " << side[2];
    }
}
