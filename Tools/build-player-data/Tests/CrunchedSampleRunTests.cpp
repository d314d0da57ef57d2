// The crunched-texture sample opened with "-scene": the player decrunches the stored texture when it uploads it,
// and its quad shows the source image: at each texel's centre on the screen the colour is the uncompressed
// source's within DXT1's error (no channel more than 48 steps off, 10 as a root mean square), read from the
// screenshot; no crunch message is printed.

#include "Tools/build-player-data/CrunchedSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

TEST_F(SampleSceneRunTest, TheCrunchedSampleQuadShowsItsSourceImageWithinDXT1sError)
{
    using namespace crunched_sample_scene;
    int status = -1;
    const std::string output = PlaySampleScene(kSceneName, {"-timestep", "0.1"}, 6, ShotAt(5, "crunched.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* message : {"crunch texture info", "crunch mip level", "crunch end", "Crunch texture data",
                                "encoded with an older version of Crunch", "Decrunching failed", "DoDeCruncherJob"})
        EXPECT_EQ(std::string::npos, output.find(message)) << output;

    uint32_t width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    std::vector<uint8_t> pixels, source;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("crunched.png"), width, height, pixels) && width > 0 && height > 0);
    ASSERT_TRUE(
        ReadPNG(std::string(ZORVA_SOURCE_DIR) + "/content/player/" + kSourceImage, sourceWidth, sourceHeight, source));
    ASSERT_EQ(uint32_t(kTextureSize), sourceWidth);
    ASSERT_EQ(uint32_t(kTextureSize), sourceHeight);
    // The quad's side on the screen, centred.
    const double side = double(height) * kQuadSide / (2.0 * kCameraSize);
    const double left = double(width) / 2 - side / 2, top = double(height) / 2 - side / 2;
    int worst = 0;
    double squares = 0;
    for (int32_t y = 0; y < kTextureSize; ++y)
        for (int32_t x = 0; x < kTextureSize; ++x)
        {
            const size_t column = size_t(left + (x + 0.5) * side / kTextureSize);
            const size_t row = size_t(top + (y + 0.5) * side / kTextureSize);
            const uint8_t* shown = &pixels[(row * width + column) * 4];
            const uint8_t* wanted = &source[(size_t(y) * kTextureSize + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
            {
                const int error = std::abs(int(shown[c]) - int(wanted[c]));
                worst = std::max(worst, error);
                squares += double(error) * error;
            }
        }
    const double rms = std::sqrt(squares / (3.0 * kTextureSize * kTextureSize));
    EXPECT_LE(worst, 48);
    EXPECT_LE(rms, 10.0);
    // The background around the quad.
    const uint8_t* corner = &pixels[(size_t(height) / 10 * width + width / 2) * 4];
    EXPECT_NEAR(kBackground[0] * 255, corner[0], 3);
}
