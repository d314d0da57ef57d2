// The tilemap sample opened with "-scene": the tilemap starts every cell once, the marker cell's copy stands at
// the cell's world position under the moved tilemap, and the refreshed animated cell's tile hands over its three
// frames; no error line.

#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Tools/build-player-data/TilemapSampleSceneSource.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

TEST_F(PlayerRunTest, TheTilemapSampleStartsItsCellsAndHandsOverTheAnimatedFrames)
{
    BuildSampleData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "8", "-timestep", "0.1", "-scene",
                    tilemap_sample_scene::kSceneName, "-documents", m_Folder.Path("Documents"), "-library",
                    m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    using namespace tilemap_sample_scene;

    const size_t tiles = output.find(kTilesLine);
    ASSERT_NE(std::string::npos, tiles) << output;
    EXPECT_EQ(kColumns * kRows, std::atoi(output.c_str() + tiles + std::strlen(kTilesLine)));

    const size_t marker = output.find(kMarkerLine);
    ASSERT_NE(std::string::npos, marker) << output;
    std::istringstream at(output.substr(marker + std::strlen(kMarkerLine)));
    float position[3] = {};
    at >> position[0] >> position[1] >> position[2];
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(kTilemapOffset[i] + float(kMarkerCell[i]), position[i], 1e-3f) << "axis " << i;
    EXPECT_NEAR(kTilemapOffset[2], position[2], 1e-3f);

    const size_t animation = output.find(kAnimationLine);
    ASSERT_NE(std::string::npos, animation) << output;
    const std::string frames = output.substr(animation + std::strlen(kAnimationLine),
                                             output.find('\n', animation) - animation - std::strlen(kAnimationLine));
    EXPECT_EQ(std::string(kFrameNames[0]) + ", " + kFrameNames[1] + ", " + kFrameNames[2], frames);

    // No error line (the device's extension list names "GL_KHR_no_error").
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
}
