// The skeletal character samples opened with "-scene" on fixed 1/30 s frames, driven by scripted taps and read
// from the player's screenshots.

#include "Tools/build-player-data/Ragdoll2DSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A screenshot of the 750 x 1334 screen under an orthographic camera `cameraSize` units from centre to top.
struct Shot
{
    float cameraSize = 1;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    bool Read(const std::string& path) { return ReadPNG(path, width, height, pixels) && width == 750 && height == 1334; }
    Rgb At(float x, float y) const
    {
        const float perUnit = float(height) / (2 * cameraSize);
        const size_t column = size_t(float(width) / 2 + x * perUnit), row = size_t(float(height) / 2 - y * perUnit);
        const uint8_t* p = &pixels[(row * width + column) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The screen pixel (bottom-left origin) of a point of the world.
std::string ScreenPoint(float cameraSize, float x, float y)
{
    const float perUnit = 1334.0f / (2 * cameraSize);
    return std::to_string(int(std::lround(375 + x * perUnit))) + " " + std::to_string(int(std::lround(667 + y * perUnit)));
}

::testing::AssertionResult Near(const Rgb& seen, const Rgb& colour)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(seen[c] - colour[c]) > 3)
            return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
    return ::testing::AssertionSuccess();
}

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0};
} // namespace

// A tap throws the hero straight up as a ragdoll: half a second later its parts lie low on the ground (the body
// below its standing height, the gun down on the ground); three seconds later it has rested and stands again.
TEST_F(GameRunTest, TheRagdoll2DSceneThrowsTheHeroOnATapAndStandsItUpAgainOnceItHasRested)
{
    using namespace ragdoll2d_sample_scene;
    const float standY = kGroundTop + kHeroSize / 2;
    const std::string at = ScreenPoint(kCameraSize, kHeroX, standY);
    constexpr int kTap = 20, kLaunched = kTap + 15, kStood = kTap + 100;
    m_Folder.WriteFile("taps.txt", std::to_string(kTap - 1) + " screenshot standing.png\n" + std::to_string(kTap) +
                                       " down " + at + "\n" + std::to_string(kTap + 1) + " up " + at + "\n" +
                                       std::to_string(kLaunched) + " screenshot thrown.png\n" + std::to_string(kStood) +
                                       " screenshot stood.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input", m_Folder.Path("taps.txt")}, status,
                 std::to_string(kStood + 2).c_str(), false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
    Shot shots[3];
    const char* files[3] = {"standing.png", "thrown.png", "stood.png"};
    for (int i = 0; i < 3; ++i)
    {
        shots[i].cameraSize = kCameraSize;
        ASSERT_TRUE(shots[i].Read(m_Folder.Path(files[i]))) << files[i];
    }
    const Rgb background{int(kBackground[0] * 255), int(kBackground[1] * 255), int(kBackground[2] * 255)};
    const Rgb ground{kGroundColour[0], kGroundColour[1], kGroundColour[2]};
    // The body's top and the gun, standing (the gun 0.15 right of the hand 0.4 right of the body's centre).
    const float bodyTop = standY + kHeroSize / 2 - 0.05f, gunX = kHeroX + 0.55f;
    const struct
    {
        const char* what;
        int shot;
        float x, y;
        Rgb colour;
    } expected[] = {
        {"the standing body's top", 0, kHeroX, bodyTop, kRed},
        {"the standing gun", 0, gunX, standY + 0.05f, kGreen},
        {"the ground under the gun", 0, gunX, kGroundTop - 0.1f, ground},
        {"nothing where the standing body's top was", 1, kHeroX, bodyTop, background},
        {"nothing where the standing gun was", 1, gunX, standY + 0.05f, background},
        {"the thrown body low on the ground", 1, kHeroX, kGroundTop + 0.1f, kRed},
        {"the thrown gun on the ground", 1, gunX, kGroundTop + kBoneThickness / 2, kGreen},
        {"the body's top again", 2, kHeroX, bodyTop, kRed},
        {"the gun again", 2, gunX, standY + 0.05f, kGreen},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(Near(shots[e.shot].At(e.x, e.y), e.colour)) << e.what << " in " << files[e.shot];
}
