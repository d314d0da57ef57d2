// The vehicles sample opened with "-scene": the probe's lines show the car falling onto its wheels, its body
// settling at the suspensions' rest height above the ground and staying where it landed; the picture shows the car
// standing on the ground.

#include "Tools/build-player-data/VehiclesSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct ProbeLine
{
    long frame;
    double height, x, y, z;
};

// The pixel row (from the top) and column at which the sample's camera, looking along +z, sees a world point.
std::array<uint32_t, 2> VehicleSeenAt(const std::array<float, 3>& point, uint32_t width, uint32_t height)
{
    using namespace vehicles_sample_scene;
    const double depth = point[2] - kCameraPosition[2];
    const double slope = std::tan(kFieldOfView * 0.5 * 3.14159265358979 / 180.0);
    const double aspect = double(width) / double(height);
    const double ndcX = (point[0] - kCameraPosition[0]) / depth / (slope * aspect);
    const double ndcY = (point[1] - kCameraPosition[1]) / depth / slope;
    return {uint32_t(width * (0.5 + 0.5 * ndcX)), uint32_t(height * (0.5 - 0.5 * ndcY))};
}
} // namespace

TEST_F(SampleSceneRunTest, TheVehiclesSampleCarSettlesOnItsSuspensionsAndStaysPut)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    // Three seconds of frames of a thirtieth: the car has landed and settled in the first two, and the last three
    // lines show it staying there. The lines are read from the log alone: this run draws nothing.
    constexpr int kFrames = 90;
    const std::string output = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames",
                                           std::to_string(kFrames), "-timestep", "0.0333333333", "-scene",
                                           vehicles_sample_scene::kSceneName, "-documents", m_Folder.Path("Documents"),
                                           "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                                          status);
    const std::string shown = FailureOutput(output);
    ASSERT_EQ(0, status) << shown;
    // The picture comes from a run of few long frames over the same three seconds, as the other samples' do: the
    // physics takes the same fixed steps, and the last frame is the same.
    const std::string pictured = PlaySampleScene(vehicles_sample_scene::kSceneName, {"-timestep", "0.1"}, kFrames / 3,
                                                 ShotAt(kFrames / 3, "car.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(pictured);
    using namespace vehicles_sample_scene;

    std::vector<ProbeLine> lines;
    for (size_t at = output.find(kProbeLine); at != std::string::npos; at = output.find(kProbeLine, at + 1))
    {
        ProbeLine line{};
        const int read = std::sscanf(output.c_str() + at + std::strlen(kProbeLine), "%ld height %lf position %lf %lf %lf",
                                     &line.frame, &line.height, &line.x, &line.y, &line.z);
        ASSERT_EQ(5, read) << output.substr(at, 120);
        lines.push_back(line);
    }
    // The probe counts the frames the run counts: those under the splash screen's fade log nothing.
    ASSERT_EQ(size_t(kFrames / kLogEvery), lines.size()) << shown;
    double lowest = kStart[1];
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const ProbeLine& line = lines[i];
        EXPECT_EQ(long((i + 1) * kLogEvery), line.frame);
        EXPECT_EQ(line.height, line.y);
        // Straight down and no further: no wheel pushes the body sideways or along.
        EXPECT_NEAR(kStart[0], line.x, 1e-3) << line.frame;
        EXPECT_NEAR(kStart[2], line.z, 1e-3) << line.frame;
        EXPECT_LE(line.height, kStart[1] + 1e-3) << line.frame;
        lowest = std::min(lowest, line.height);
    }
    EXPECT_LT(lines.front().height, kStart[1]) << "the car falls";
    // The body's box never reaches the ground: the wheels carry it.
    EXPECT_GT(lowest - 0.5 * kBodySize[1], 0.2);
    for (size_t i = lines.size() - 3; i < lines.size(); ++i)
        EXPECT_NEAR(kRestHeight, lines[i].height, 5e-3) << lines[i].frame;

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("car.png"), width, height, pixels) && width > 0 && height > 0);
    auto near = [](const uint8_t* p, const float rgb[3]) {
        return std::abs(int(p[0]) - int(std::lround(rgb[0] * 255.0f))) <= 3 &&
               std::abs(int(p[1]) - int(std::lround(rgb[1] * 255.0f))) <= 3 &&
               std::abs(int(p[2]) - int(std::lround(rgb[2] * 255.0f))) <= 3;
    };
    auto pixel = [&](const std::array<float, 3>& point) {
        const std::array<uint32_t, 2> at = VehicleSeenAt(point, width, height);
        return &pixels[(size_t(at[1]) * width + at[0]) * 4];
    };
    // The body's front face at its rest height, a wheel's front below its corner, and the ground to its side.
    const float front = -0.5f * kBodySize[2];
    const uint8_t* body = pixel({0.0f, float(lines.back().height), front});
    EXPECT_TRUE(near(body, kBodyColor)) << int(body[0]) << " " << int(body[1]) << " " << int(body[2]);
    const uint8_t* wheel =
        pixel({-kWheelAcross, float(lines.back().height) - kWheelBelow - 0.15f, -kWheelAlong - kWheelRadius});
    EXPECT_TRUE(near(wheel, kWheelColor)) << int(wheel[0]) << " " << int(wheel[1]) << " " << int(wheel[2]);
    const uint8_t* ground = pixel({3.0f, 0.0f, 0.0f});
    EXPECT_TRUE(near(ground, kGroundColor)) << int(ground[0]) << " " << int(ground[1]) << " " << int(ground[2]);

    for (const std::string* run : {&output, &pictured})
    {
        std::istringstream log(*run);
        for (std::string line; std::getline(log, line);)
        {
            EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
            EXPECT_EQ(std::string::npos, line.find("Unable to find")) << line;
            EXPECT_EQ(std::string::npos, line.find("WheelCollider")) << line;
        }
    }
}
