// The real-time GI sample opened with "-scene": the white floor, lit only through its dynamic lightmap, shows in
// the screenshot the irradiance the GI kit solved from the directional light (its linear colour at cos 60
// degrees) plus the green light its wall bounces back, which the wall's albedo, drawn through its meta pass,
// gave the kit; once its turner script has turned the light away the direct light is gone in the next frame
// (the frame update of the turn's frame sends the light as it is now, not as the camera culled it in the frame
// before) and only the fading bounce is left.

#include "Runtime/Camera/SharedLightData.h"
#include "Tools/build-player-data/RealtimeGISampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace realtimegirun
{
// Whether the pixel at the picture's column and row is within a few steps of the colour (0 to 255 per channel).
bool ShowsColour(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t column, uint32_t row,
                 const int (&rgb)[3])
{
    const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - rgb[i]) > 3)
            return false;
    return true;
}
} // namespace realtimegirun
} // namespace

TEST_F(SampleSceneRunTest, TheRealtimeGISampleFloorShowsTheSolvedLightAndDarkensWhenItTurnsAway)
{
    using namespace realtime_gi_sample_scene;
    using realtimegirun::ShowsColour;
    int status = -1;
    // The kit solves on its own thread and the frame shows the last finished solve: on a loaded machine many
    // frames after the turn may still show the one before it (frames under a fixed step do not wait for the kit),
    // so the turned picture is taken a second of frames on.
    // The script's frames come after those the scene runs under the splash screen's fade.
    const int turn = kTurnFrame - SplashFadeFrames(0.0333333333);
    const std::string output =
        PlaySampleScene(kSceneName, {"-timestep", "0.0333333333"}, turn + 31,
                        ShotAt(turn - 1, "lit.png") + ShotAt(turn + 30, "turned.png"), status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("(Filename:")) << line;
    }
    EXPECT_NE(std::string::npos, output.find(kTurnedLine + std::to_string(kTurnFrame))) << output;

    // The floor fills the picture's middle; the light's sRGB colour reaches the kit linear, and the floor's
    // irradiance is that colour times the cosine of 60 degrees, shown as it is (white material, gamma space).
    int lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = int(std::lround(LightChannelToLinear(kLightColour[i]) *
                                 std::cos(kLightAngleDegrees * 3.14159265f / 180.0f) * 255.0f));
    const int background[3] = {int(std::lround(kBackground[0] * 255.0f)), int(std::lround(kBackground[1] * 255.0f)),
                               int(std::lround(kBackground[2] * 255.0f))};
    for (const char* shot : {"lit.png", "turned.png"})
    {
        SCOPED_TRACE(shot);
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(shot), width, height, pixels) && width > 0 && height > 0);
        const bool turned = std::string(shot) == "turned.png";
        for (uint32_t column : {width / 4, width / 2, width * 3 / 4})
        {
            const uint8_t* p = &pixels[(size_t(height / 2) * width + column) * 4];
            SCOPED_TRACE(std::to_string(column) + ": " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                         std::to_string(p[2]));
            if (turned)
            {
                // The direct light is gone; what the green wall still bounces fades.
                EXPECT_LE(p[0], 3);
                EXPECT_LE(p[2], 3);
                EXPECT_LT(p[1], lit[1] / 4);
                continue;
            }
            // Red and blue are the direct light's; the green wall's bounce adds green that the light alone lacks.
            EXPECT_NEAR(p[0], lit[0], 3);
            EXPECT_NEAR(p[2], lit[2], 3);
            EXPECT_GE(p[1], lit[1] + 2);
        }
        if (!turned)
        {
            // Beside the wall (the picture's bottom edge is 0.5 behind it) its bounce tints the floor most.
            const uint32_t besideWall = uint32_t(height * (2.5f - 0.15f) / 3.0f);
            const uint8_t* near = &pixels[(size_t(besideWall) * width + width / 2) * 4];
            const uint8_t* middle = &pixels[(size_t(height / 2) * width + width / 2) * 4];
            EXPECT_GT(float(near[1]) / float(near[0]), float(middle[1]) / float(middle[0]))
                << int(near[0]) << " " << int(near[1]) << " " << int(near[2]);
        }
        // Above the floor, the camera's background.
        EXPECT_TRUE(ShowsColour(pixels, width, width / 2, height / 20, background));
    }
}
