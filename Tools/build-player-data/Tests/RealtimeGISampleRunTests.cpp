// The real-time GI sample opened with "-scene": the white floor, lit only through its dynamic lightmap, shows in
// the screenshot the irradiance the GI kit solved from the directional light (its linear colour at cos 60
// degrees), the same up to its edges: the atlas's edge and the empty texels beside the floor's chart are not
// filtered in. Its wall starts black; once its painter script has made it green, the light it bounces, drawn
// again through its meta pass from its new colour, raises the floor's green, most beside it. Once its turner
// script has turned the light away the direct light is gone (the frame update of the turn's frame sends the light
// as it is now, not as the camera culled it in the frame before) and only the fading bounce is left.

#include "Runtime/Camera/SharedLightData.h"
#include "Tools/build-player-data/RealtimeGISampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace realtimegirun
{
struct Shot
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* At(uint32_t column, uint32_t row) const { return &pixels[(size_t(row) * width + column) * 4]; }
    // The picture's row of a floor point z units from the wall: the camera over z = 1 sees its orthographic size
    // either way, the top of the picture the farthest.
    uint32_t RowAt(float z) const
    {
        using realtime_gi_sample_scene::kCameraSize;
        return uint32_t((1.0f + kCameraSize - z) / (2.0f * kCameraSize) * float(height));
    }
};

// Whether the pixel is within a few steps of the colour (0 to 255 per channel).
bool ShowsColour(const uint8_t* p, const int (&rgb)[3])
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - rgb[i]) > 3)
            return false;
    return true;
}

std::string Describe(const uint8_t* p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}
} // namespace realtimegirun
} // namespace

TEST_F(SampleSceneRunTest, TheRealtimeGISampleFloorIsEvenTakesTheWallsNewGreenAndDarkensWhenItTurnsAway)
{
    using namespace realtime_gi_sample_scene;
    using realtimegirun::Describe;
    using realtimegirun::Shot;
    int status = -1;
    // The kit solves on its own thread and the frame shows the last finished solve: on a loaded machine many
    // frames after the turn may still show the one before it (frames under a fixed step do not wait for the kit),
    // so the turned picture is taken a second of frames on. The scripts count the frames the input script counts.
    const std::string output = PlaySampleScene(kSceneName, {"-timestep", "0.0333333333"}, kTurnFrame + 31,
                                               ShotAt(kPaintFrame - 1, "black.png") + ShotAt(kTurnFrame - 1, "green.png") +
                                                   ShotAt(kTurnFrame + 30, "turned.png"),
                                               status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("(Filename:")) << line;
    }
    EXPECT_NE(std::string::npos, output.find(kPaintedLine + std::to_string(kPaintFrame))) << output;
    EXPECT_NE(std::string::npos, output.find(kTurnedLine + std::to_string(kTurnFrame))) << output;

    // The light's sRGB colour reaches the kit linear, and the floor's irradiance is that colour times the cosine
    // of 60 degrees, shown as it is (white material, gamma space).
    int lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = int(std::lround(LightChannelToLinear(kLightColour[i]) *
                                 std::cos(kLightAngleDegrees * 3.14159265f / 180.0f) * 255.0f));
    const int background[3] = {int(std::lround(kBackground[0] * 255.0f)), int(std::lround(kBackground[1] * 255.0f)),
                               int(std::lround(kBackground[2] * 255.0f))};
    Shot black, green, turned;
    for (auto [file, shot] : {std::pair{"black.png", &black}, {"green.png", &green}, {"turned.png", &turned}})
    {
        ASSERT_TRUE(ReadPNG(m_Folder.Path(file), shot->width, shot->height, shot->pixels) && shot->width > 0 &&
                    shot->height > 0)
            << file;
        // Above the floor, the camera's background.
        EXPECT_TRUE(realtimegirun::ShowsColour(shot->At(shot->width / 2, shot->height / 20), background)) << file;
    }

    // Points across the floor: at its far edge (beside the atlas's edge), its middle (and to its sides), and beside
    // the wall (beside the empty texels under the floor's chart).
    const uint32_t w = green.width;
    struct Point
    {
        const char* name;
        uint32_t column, row;
    };
    const Point points[] = {{"far edge", w / 2, green.RowAt(1.98f)},
                            {"middle", w / 2, green.RowAt(1.0f)},
                            {"middle left", w / 4, green.RowAt(1.0f)},
                            {"middle right", w * 3 / 4, green.RowAt(1.0f)},
                            {"beside the wall", w / 2, green.RowAt(0.05f)}};
    int reds[2] = {255, 0};
    for (const Point& point : points)
    {
        const uint8_t* before = black.At(point.column, point.row);
        const uint8_t* after = green.At(point.column, point.row);
        SCOPED_TRACE(std::string(point.name) + ": black wall " + Describe(before) + ", green wall " + Describe(after));
        // Red and blue are the direct light's alone, as even as it is; so is green while the wall is black.
        for (const uint8_t* p : {before, after})
        {
            EXPECT_NEAR(p[0], lit[0], 3);
            EXPECT_NEAR(p[2], lit[2], 3);
            reds[0] = std::min<int>(reds[0], p[0]);
            reds[1] = std::max<int>(reds[1], p[0]);
        }
        EXPECT_NEAR(before[1], lit[1], 3);
        // The green wall's bounce adds green that the light alone lacks, least at the far edge.
        EXPECT_GT(after[1], before[1]);
        // The direct light is gone; what the green wall still bounces fades.
        const uint8_t* dark = turned.At(point.column, point.row);
        EXPECT_LE(dark[0], 3) << Describe(dark);
        EXPECT_LE(dark[2], 3) << Describe(dark);
        EXPECT_LT(dark[1], lit[1] / 4) << Describe(dark);
    }
    EXPECT_LE(reds[1] - reds[0], reds[1] / 10) << "the floor's red from " << reds[0] << " to " << reds[1];
    // Beside the wall its bounce tints the floor most.
    const uint8_t* near = green.At(w / 2, green.RowAt(0.05f));
    const uint8_t* middle = green.At(w / 2, green.RowAt(1.0f));
    EXPECT_GT(float(near[1]) / float(near[0]), float(middle[1]) / float(middle[0]))
        << Describe(near) << " against " << Describe(middle);
    EXPECT_GE(near[1], black.At(w / 2, black.RowAt(0.05f))[1] + 5) << Describe(near);
}
