// The navigation sample opened with "-scene": the scene's data is placed as it loads and its standing
// obstacle carved into the tiles with no navigation message, and the two agents' probes show them standing where the scene put them when it awakes and on the
// floor from the first navigation update on.

#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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
