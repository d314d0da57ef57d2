// The navigation sample opened with "-scene" as a user runs it: 300 frames of a thirtieth. The scene's data is
// placed as it loads and its standing obstacle carved into the tiles with no navigation message; the probes
// send the three agents to their targets beyond the box, and their lines show each agent on the floor in every
// line, going around the box (which it can only do through the carve: a carving obstacle that stands still is
// no crowd obstacle) and arriving once; the picture shows the floor, the box and the three capsules.

#include "Tools/build-player-data/AudioSampleSceneSource.h"
#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include "Tests/Support/PNGFile.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct ProbeLine
{
    int frame = 0;
    double x = 0, y = 0, z = 0;
};

// Every position line the probe logged for the agent, in order.
std::vector<ProbeLine> Positions(const std::string& output, const char* agent)
{
    namespace scene = navigation_sample_scene;
    const std::string prefix = std::string(scene::kProbeLine) + agent + " frame ";
    std::vector<ProbeLine> lines;
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        ProbeLine line;
        char word[16] = {};
        if (std::sscanf(output.c_str() + at + prefix.size(), "%d %15s %lf %lf %lf", &line.frame, word, &line.x, &line.y,
                        &line.z) == 5 &&
            std::strcmp(word, "position") == 0)
            lines.push_back(line);
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

TEST_F(SampleSceneRunTest, TheNavigationSampleWalksThreeAgentsAroundTheCarvedBoxToTheirTargets)
{
    namespace scene = navigation_sample_scene;
    int status = -1;
    constexpr int kFrames = 300;
    const std::string output = PlaySampleScene(scene::kSceneName, {"-timestep", "0.0333333333"}, kFrames,
                                               ShotAt(kFrames, "navigation.png"), status);
    const std::string shown = FailureOutput(output);
    ASSERT_EQ(0, status) << shown;
    for (const char* message : {"Loading NavMesh failed", "Failed to create agent", "NavMeshAgent and NavMeshObstacle",
                                "Creating NavMesh", "OffMeshLink", "NavMeshBuildSettings for agent type"})
        EXPECT_EQ(std::string::npos, output.find(message)) << message << "\n" << shown;
    EXPECT_EQ(std::string::npos, output.find("is not in the build")) << shown;

    const float* centre = scene::kObstacleCenter;
    const float* size = scene::kObstacleSize;
    for (int i = 0; i < scene::kAgentCount; ++i)
    {
        const char* agent = scene::kAgentNames[i];
        SCOPED_TRACE(agent);
        EXPECT_EQ(1u, Count(output, std::string(scene::kProbeLine) + agent + scene::kProbeArrived + "\n")) << shown;
        const std::vector<ProbeLine> lines = Positions(output, agent);
        ASSERT_EQ(size_t(kFrames / scene::kProbeEvery), lines.size()) << shown;
        bool beside = false;
        for (const ProbeLine& line : lines)
        {
            EXPECT_NEAR(scene::kFloorY, line.y, 1e-3) << "frame " << line.frame;
            // No line inside the box; one beside it, level with it, shows the way around.
            const bool acrossX = std::fabs(line.x - centre[0]) < 0.5 * size[0];
            const bool acrossZ = std::fabs(line.z - centre[2]) < 0.5 * size[2];
            EXPECT_FALSE(acrossX && acrossZ) << "frame " << line.frame << " at " << line.x << " " << line.z;
            beside = beside || (acrossZ && !acrossX);
        }
        EXPECT_TRUE(beside) << "the walk passed the box";
        const double dx = lines.back().x - scene::kAgentTargets[i][0], dz = lines.back().z - scene::kAgentTargets[i][2];
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), scene::kStoppingDistance) << "it stands at its target";
    }

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("navigation.png"), width, height, pixels) && width > 0 && height > 0);
    const size_t channels = pixels.size() / (size_t(width) * height);
    const auto seen = [&](const float rgb[3]) {
        size_t count = 0;
        for (size_t p = 0; p < size_t(width) * height; ++p)
        {
            const uint8_t* pixel = &pixels[p * channels];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(pixel[c]) - int(std::lround(rgb[c] * 255.0f))) <= 3;
            count += near ? 1 : 0;
        }
        return count;
    };
    const size_t total = size_t(width) * height;
    EXPECT_GT(seen(scene::kFloorColor), total / 4) << "the floor";
    EXPECT_GT(seen(scene::kObstacleColor), total / 200) << "the box";
    for (int i = 0; i < scene::kAgentCount; ++i)
        EXPECT_GT(seen(scene::kAgentColors[i]), total / 2000) << scene::kAgentNames[i];

    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
}

// Frame steps far above the time manager's maximum: each frame's game time is kept to the maximum, so a frame runs
// its few fixed steps and the unheard output mixes no more than the real clock allows; the runs end, and a signal
// ends a run that would go on for good at the next turn of its run loop.
TEST_F(PlayerRunTest, HugeFrameStepsRunTheirFramesAndASignalEndsTheRun)
{
    namespace scene = navigation_sample_scene;
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    const auto command = [&](const char* name, const char* frames, const char* step)
    {
        return std::vector<std::string>{
            BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames", frames, "-timestep", step,
            "-scene", name, "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"),
            "-caches", m_Folder.Path("Caches")};
    };
    struct Run
    {
        const char* scene;
        const char* step;
    };
    for (const Run& run : {Run{scene::kSceneName, "100000"}, Run{audio_sample_scene::kSceneName, "1000"}})
    {
        SCOPED_TRACE(run.scene);
        int status = -1;
        const std::string output = RunProgram(command(run.scene, "3", run.step), status);
        ASSERT_EQ(0, status) << FailureOutput(output);
        EXPECT_NE(std::string::npos, output.find("Ran 3 frames\n")) << output;
    }
    // A run of a billion frames of a day each, ended by SIGTERM and by Ctrl-C once its agents have taken a step.
    const std::string stepped = std::string(scene::kProbeLine) + scene::kAgentNames[0] + " frame " +
                                std::to_string(scene::kProbeEvery) + scene::kProbePosition;
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        int status = -1;
        const std::string output =
            RunProgramUntil(command(scene::kSceneName, "1000000000", "86400"), stepped, signal, 60.0, status);
        ASSERT_EQ(0, status) << FailureOutput(output);
        EXPECT_NE(std::string::npos, output.find("-> applicationWillTerminate()")) << output;
    }
}
