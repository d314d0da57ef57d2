// The navigation sample opened with "-scene": the scene opens and its data is placed as it loads, with no
// navigation message.

#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <string>

TEST_F(PlayerRunTest, TheNavigationSampleLoadsAndPlacesItsDataSilently)
{
    BuildSampleData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "5", "-scene",
                    navigation_sample_scene::kSceneName, "-documents", m_Folder.Path("Documents"), "-library",
                    m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* message : {"Loading NavMesh failed", "NavMesh", "OffMeshLink", "Creating NavMesh"})
        EXPECT_EQ(std::string::npos, output.find(message)) << message << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("is not in the build")) << output;
}
