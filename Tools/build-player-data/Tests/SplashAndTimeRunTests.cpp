// Player runs that read what the player draws from its built-in resources and its frame clock: the splash
// screen's engine logo, the shaders' time on the showcase's time tile, and the frames an input script gets after
// the splash screen.

#include "Tools/build-player-data/AnimatorsSampleSceneSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <map>
#include <set>

// The first frames the player shows are the splash screen's: the sample's settings name no logo, so the engine
// logo shows alone, a square 0.21 of the screen's shorter side high at the screen's centre, over the background
// colour that fills the rest. A logo fades in over its first 0.8 s: the splash screen's twelfth frame at 0.1 s a
// frame shows it whole (the game's frames, which "-frames" counts, come after the splash screen's).
TEST_F(GameRunTest, TheSplashScreensFramesShowItsEngineLogoAtTheScreensCentre)
{
    BuildSampleData(true);
    m_Folder.WriteFile("splash.txt", "splash 12 screenshot splash.png\n");
    int status = -1;
    const std::string output =
        RunGame({"-timestep", "0.1", "-input", m_Folder.Path("splash.txt")}, status, "1", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("splash.png"), width, height, pixels) && width > 0 && height > 0);
    const auto at = [&](uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The player settings' default background (35, 31, 32) outside the logo's box.
    const Rgb background = {35, 31, 32};
    const uint32_t side = uint32_t(float(std::min(width, height)) * 0.21f);
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{width / 2, height / 2 - side},
                               {width / 2, height / 2 + side},
                               {width / 2 - side, height / 2},
                               {10, 10}})
        EXPECT_EQ(background, at(x, y)) << "the background at " << x << ", " << y;
    // Inside the box the logo's faces: lighter than the background, in more than one shade.
    std::set<int> shades;
    int lighter = 0;
    for (uint32_t y = height / 2 - side / 2 + 2; y < height / 2 + side / 2 - 2; y += 2)
        for (uint32_t x = width / 2 - side / 2 + 2; x < width / 2 + side / 2 - 2; x += 2)
        {
            const Rgb seen = at(x, y);
            if (seen[0] > background[0] + 20)
            {
                ++lighter;
                shades.insert(seen[0] / 8);
            }
        }
    EXPECT_GT(lighter, int(side * side / 4 / 8)) << "the logo covers a good part of its box";
    EXPECT_GE(shades.size(), 2u) << "the logo's faces, not one flat colour";
}

// The time tile's colour comes from the shaders' time alone: under a fixed frame step of 0.1 s the frame that
// takes input first and the one 2.9 s later show it at two places of its colour wheel, each channel a cosine a
// third of a turn from the others (so the three always add up to one and a half).
TEST_F(GameRunTest, TheTimeTilesColourTurnsWithTheShadersTimeFromFrameToFrame)
{
    m_Folder.WriteFile("time.txt", "1 screenshot first.png\n30 screenshot later.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", showcase_scene::kSceneName, "-timestep", "0.1", "-input", m_Folder.Path("time.txt")},
                 status, "35", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::map<std::string, Rgb> tile;
    for (const char* shot : {"first.png", "later.png"})
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(shot), width, height, pixels) && width > 0 && height > 0) << shot;
        tile[shot] = ScreenshotAt(pixels, width, height, showcase_scene::kTimeTileX, showcase_scene::kTimeTileY);
        const Rgb& seen = tile[shot];
        EXPECT_NEAR(382, seen[0] + seen[1] + seen[2], 6)
            << shot << ": (" << seen[0] << ", " << seen[1] << ", " << seen[2] << ") is no colour of the wheel";
    }
    int apart = 0;
    for (size_t c = 0; c < 3; ++c)
        apart = std::max(apart, std::abs(tile["first.png"][c] - tile["later.png"][c]));
    EXPECT_GT(apart, 60) << "the colour moved on with the time";
}

// On data with its splash screen, as a user's player has it, "-frames N" gives an input script the frames 1 to N:
// those after the splash screen and its fade, under which the scene already runs but takes no input. A script's
// screenshot of any of them is written and the run ends well; an event of frame N + 1 is not played, and says so.
TEST_F(GameRunTest, ARunOfNFramesPlaysAnInputScriptsFramesOneToNAfterTheSplashScreen)
{
    BuildGameData();
    const struct
    {
        const char* scene;
        const char* step;
        int frames, shot;
    } cases[] = {{physics_sample_scene::kSceneName, "0.02", 10, 2},
                 {physics_sample_scene::kSceneName, "0.02", 60, 60},
                 {animators_sample_scene::kSceneName, "0.1", 25, 25}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.scene) + " at " + c.step + ", " + std::to_string(c.frames) + " frames");
        const std::string shot = "shot" + std::to_string(c.shot) + ".png";
        m_Folder.WriteFile("frames.txt", std::to_string(c.shot) + " screenshot " + shot + "\n");
        int status = -1;
        const std::string output = RunGame({"-scene", c.scene, "-timestep", c.step, "-input", m_Folder.Path("frames.txt")},
                                           status, std::to_string(c.frames).c_str(), false);
        EXPECT_EQ(0, status) << FailureOutput(output);
        EXPECT_NE(std::string::npos, output.find("Ran " + std::to_string(c.frames) + " frames\n"));
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(shot), width, height, pixels) && width > 0) << shot;
        m_Folder.WriteFile("late.txt", std::to_string(c.frames + 1) + " screenshot late.png\n");
        const std::string late = RunGame({"-scene", c.scene, "-timestep", c.step, "-input", m_Folder.Path("late.txt")},
                                         status, std::to_string(c.frames).c_str(), false);
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, late.find("The input script's last 1 event(s) come after frame " +
                                               std::to_string(c.frames) + ", the last that took input"))
            << FailureOutput(late);
    }
}
