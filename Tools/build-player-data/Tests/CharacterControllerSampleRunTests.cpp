// The character controller sample opened with "-scene": the walker's lines show the capsule character walking on
// the ground, climbing the step, stopping at the foot of the steep ramp and grounded in every line, each collider
// touched is told once to its script, and the picture shows the character before the ramp.

#include "Tools/build-player-data/CharacterControllerSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct WalkerLine
{
    long frame;
    double x, y;
    long flags, grounded;
};

// The pixel row (from the top) and column at which the sample's camera, looking along +z, sees a world point.
std::array<uint32_t, 2> SeenAt(const std::array<float, 3>& point, uint32_t width, uint32_t height)
{
    using namespace character_controller_sample_scene;
    const double depth = point[2] - kCameraPosition[2];
    const double slope = std::tan(kFieldOfView * 0.5 * 3.14159265358979 / 180.0);
    const double aspect = double(width) / double(height);
    const double ndcX = (point[0] - kCameraPosition[0]) / depth / (slope * aspect);
    const double ndcY = (point[1] - kCameraPosition[1]) / depth / slope;
    return {uint32_t(width * (0.5 + 0.5 * ndcX)), uint32_t(height * (0.5 - 0.5 * ndcY))};
}
} // namespace

TEST_F(SampleSceneRunTest, TheCharacterControllerSampleClimbsTheStepAndStopsAtTheRamp)
{
    int status = -1;
    // The walk reaches the ramp's foot a little after frame 170: the last two lines show it stopped there.
    constexpr int kFrames = 200;
    const std::string output = PlaySampleScene(character_controller_sample_scene::kSceneName, {}, kFrames,
                                               ShotAt(kFrames, "character.png"), status);
    const std::string shown = FailureOutput(output);
    ASSERT_EQ(0, status) << shown;
    using namespace character_controller_sample_scene;

    std::vector<WalkerLine> walked;
    for (size_t at = output.find(kWalkerLine); at != std::string::npos; at = output.find(kWalkerLine, at + 1))
    {
        WalkerLine line{};
        const int read = std::sscanf(output.c_str() + at + std::strlen(kWalkerLine), "%ld x %lf y %lf flags %ld grounded %ld",
                                     &line.frame, &line.x, &line.y, &line.flags, &line.grounded);
        ASSERT_EQ(5, read) << output.substr(at, 120);
        walked.push_back(line);
    }
    ASSERT_EQ(size_t(kFrames / kLogEvery), walked.size()) << shown;
    const double standing = kCharacterStart[1] - 0.002;
    bool onGround = false, onStep = false;
    for (size_t i = 0; i < walked.size(); ++i)
    {
        const WalkerLine& line = walked[i];
        EXPECT_EQ(long((i + 1) * kLogEvery), line.frame);
        EXPECT_EQ(1, line.grounded) << line.frame;
        EXPECT_EQ(4, line.flags & 4) << line.frame;
        // The walk's path: on the ground before the step, on the step after it, never higher.
        if (line.x < kStepFrontX - kCharacterRadius - kSkinWidth)
        {
            EXPECT_NEAR(standing, line.y, 2e-3) << line.frame;
            onGround = true;
        }
        else if (line.x > kStepFrontX)
        {
            EXPECT_NEAR(standing + kStepHeight, line.y, 2e-3) << line.frame;
            onStep = true;
        }
        EXPECT_LT(line.x, kRampFootX) << line.frame;
    }
    EXPECT_TRUE(onGround);
    EXPECT_TRUE(onStep);
    // Stopped where its skin meets the ramp: the lower half sphere's centre lies a skin's radius from the slope.
    const double skin = kCharacterRadius + kSkinWidth;
    const double angle = kRampDegrees * 3.14159265358979 / 180.0;
    const double stop = kRampFootX - (skin - skin * std::cos(angle)) / std::sin(angle);
    EXPECT_NEAR(stop, walked.back().x, 0.01);
    EXPECT_EQ(walked[walked.size() - 2].x, walked.back().x);
    EXPECT_NEAR(standing + kStepHeight, walked.back().y, 2e-3);
    for (const char* name : {kGroundName, kStepName, kRampName})
    {
        const std::string touched = std::string(kTouchedLine) + name + "\n";
        const size_t first = output.find(touched);
        EXPECT_NE(std::string::npos, first) << name;
        EXPECT_EQ(std::string::npos, output.find(touched, first + 1)) << name;
    }

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("character.png"), width, height, pixels) && width > 0 && height > 0);
    auto near = [](const uint8_t* p, const float rgb[3]) {
        return std::abs(int(p[0]) - int(std::lround(rgb[0] * 255.0f))) <= 3 &&
               std::abs(int(p[1]) - int(std::lround(rgb[1] * 255.0f))) <= 3 &&
               std::abs(int(p[2]) - int(std::lround(rgb[2] * 255.0f))) <= 3;
    };
    auto pixel = [&](const std::array<float, 3>& point) {
        const std::array<uint32_t, 2> at = SeenAt(point, width, height);
        return &pixels[(size_t(at[1]) * width + at[0]) * 4];
    };
    // The character's front face where it stopped, the ramp's front face above its foot, the sky above them.
    const float front = -kCharacterRadius;
    const uint8_t* character = pixel({float(walked.back().x), float(walked.back().y) + 1.0f, front});
    EXPECT_TRUE(near(character, kCharacterColor)) << int(character[0]) << " " << int(character[1]) << " "
                                                  << int(character[2]);
    const uint8_t* ramp = pixel({kRampFootX + 1.0f, kStepHeight + 1.0f, -1.5f});
    EXPECT_TRUE(near(ramp, kRampColor)) << int(ramp[0]) << " " << int(ramp[1]) << " " << int(ramp[2]);
    const uint8_t* sky = &pixels[(size_t(height / 20) * width + width / 2) * 4];
    EXPECT_TRUE(near(sky, kBackground)) << int(sky[0]) << " " << int(sky[1]) << " " << int(sky[2]);

    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("Unable to find")) << line;
    }
}
