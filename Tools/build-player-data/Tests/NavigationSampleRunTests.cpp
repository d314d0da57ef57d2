// The navigation sample opened with "-scene": the scene's data is placed as it loads and its standing
// obstacle carved into the tiles with no navigation message, and the two agents' probes show them standing where the scene put them when it awakes and on the
// floor from the first navigation update on.

#include "Tools/build-player-data/AudioSampleSceneSource.h"
#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The height the probe logged for the agent at `when` ("awake", "frame 1", ...); NaN when absent.
float ProbeHeight(const std::string& output, const char* agent, const std::string& when)
{
    namespace scene = navigation_sample_scene;
    const std::string line = std::string(scene::kProbeLine) + agent + " " + when + scene::kProbeHeight;
    const size_t at = output.find(line);
    return at == std::string::npos ? std::nanf("") : std::strtof(output.c_str() + at + line.size(), nullptr);
}
} // namespace

TEST_F(PlayerRunTest, TheNavigationSampleSettlesItsAgentsOnTheFloorSilently)
{
    namespace scene = navigation_sample_scene;
    BuildSampleData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    // The agents' heights are read from the log alone: nothing is drawn.
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames", "60", "-scene",
                    scene::kSceneName,
                    "-documents", m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches",
                    m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* message : {"Loading NavMesh failed", "Failed to create agent", "NavMeshAgent and NavMeshObstacle",
                                "Creating NavMesh", "OffMeshLink", "NavMeshBuildSettings for agent type"})
        EXPECT_EQ(std::string::npos, output.find(message)) << message << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("is not in the build")) << output;
    for (int i = 0; i < 2; ++i)
    {
        const char* agent = scene::kAgentNames[i];
        EXPECT_NEAR(scene::kAgentPositions[i][1], ProbeHeight(output, agent, "awake"), 1e-4f) << agent << "\n"
                                                                                              << output;
        for (int frame = 1; frame <= scene::kProbeFrames; ++frame)
            EXPECT_NEAR(scene::kFloorY, ProbeHeight(output, agent, "frame " + std::to_string(frame)), 1e-4f)
                << agent << " frame " << frame << "\n"
                << output;
    }
}

// Frame steps far above the time manager's maximum: each frame's game time is kept to the maximum, so a frame runs
// its few fixed steps and the unheard output mixes no more than the real clock allows; the runs end, and a signal
// ends a run that would go on for good at the next turn of its run loop.
TEST_F(PlayerRunTest, HugeFrameStepsRunTheirFramesAndASignalEndsTheRun)
{
    namespace scene = navigation_sample_scene;
    BuildSampleData();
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
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
        EXPECT_NE(std::string::npos, output.find("Ran 3 frames\n")) << output;
    }
    // A run of a billion frames of a day each, ended by SIGTERM and by Ctrl-C once its agents have taken a step.
    const std::string stepped = std::string(scene::kProbeLine) + scene::kAgentNames[0] + " frame 2";
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        int status = -1;
        const std::string output =
            RunProgramUntil(command(scene::kSceneName, "1000000000", "86400"), stepped, signal, 60.0, status);
        ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
        EXPECT_NE(std::string::npos, output.find("-> applicationWillTerminate()")) << output;
    }
}
