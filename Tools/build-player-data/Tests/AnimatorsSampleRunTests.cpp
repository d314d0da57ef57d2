// The animation components' sample opened with "-scene": the Bouncer's legacy animation plays from its wake,
// its clip's event reaches the sample script once it is logged, and the block moves; no error line.

#include "Tools/build-player-data/AnimatorsSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "Tests/Support/PNGFile.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

TEST_F(PlayerRunTest, TheAnimatorsSampleBouncesAndItsEventReachesTheScript)
{
    BuildSampleData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    const auto run = [&](const char* frames, const char* screenshot, int& status)
    {
        return RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", frames, "-timestep", "0.1",
                           "-scene", animators_sample_scene::kSceneName, "-screenshot", m_Folder.Path(screenshot),
                           "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches",
                           m_Folder.Path("Caches")},
                          status);
    };
    int status = -1;
    // 2.5 s of game time: the event's half-second mark passes three times, the script logs the first.
    const std::string output = run("25", "late.png", status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    // A frame earlier the block stands elsewhere.
    const std::string earlier = run("24", "early.png", status);
    ASSERT_EQ(0, status) << earlier.substr(earlier.size() > 4000 ? earlier.size() - 4000 : 0);
    const std::string line = animators_sample_scene::kEventLine;
    const size_t first = output.find(line);
    ASSERT_NE(std::string::npos, first) << output;
    EXPECT_EQ(std::string::npos, output.find(line, first + line.size())) << "logged once";

    // The block's middle row in each picture: it moves from one frame to the next.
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
