// The skeletal character samples opened with "-scene" on fixed 1/30 s frames, driven by scripted taps and read
// from the player's screenshots. Each run ends with the frame of its last screenshot, which the player takes
// before it stops.

#include "Tools/build-player-data/AnimatorDummySampleSceneSource.h"
#include "Tools/build-player-data/SkeletonCharacterScenesSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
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
std::string TouchPoint(float cameraSize, float x, float y)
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

const Rgb kSampleRed{255, 0, 0}, kSampleGreen{0, 255, 0}, kSampleWhite{255, 255, 255};

// The run ended well and raised nothing; the output's tail otherwise.
::testing::AssertionResult RanCleanly(int status, const std::string& output)
{
    if (status != 0)
        return ::testing::AssertionFailure() << "status " << status << ": " << FailureOutput(output);
    if (output.find("Exception") != std::string::npos)
        return ::testing::AssertionFailure() << FailureOutput(output);
    return ::testing::AssertionSuccess();
}

// The run's screenshots of those names in the folder, under the camera; the first that cannot be read otherwise.
::testing::AssertionResult ReadShots(const TemporaryFolder& folder, float cameraSize,
                                     const std::vector<const char*>& files, std::vector<Shot>& shots)
{
    shots.assign(files.size(), Shot());
    for (size_t i = 0; i < files.size(); ++i)
    {
        shots[i].cameraSize = cameraSize;
        if (!shots[i].Read(folder.Path(files[i])))
            return ::testing::AssertionFailure() << "no screenshot " << files[i];
    }
    return ::testing::AssertionSuccess();
}

// The world x of the middle of the run of a colour along the row at height y, and its width; NaN when none.
std::pair<float, float> RunOf(const Shot& shot, float y, const Rgb& colour)
{
    const float perUnit = float(shot.height) / (2 * shot.cameraSize);
    float first = NAN, last = NAN;
    for (uint32_t column = 0; column < shot.width; ++column)
    {
        const float x = (float(column) + 0.5f - float(shot.width) / 2) / perUnit;
        if (Near(shot.At(x, y), colour))
        {
            if (std::isnan(first))
                first = x;
            last = x;
        }
    }
    return {(first + last) / 2, last - first};
}
// The world y of the middle of the run of a colour up the column at x, and its height; NaN when none.
std::pair<float, float> ColumnRunOf(const Shot& shot, float x, const Rgb& colour)
{
    const float perUnit = float(shot.height) / (2 * shot.cameraSize);
    float bottom = NAN, top = NAN;
    for (uint32_t row = 0; row < shot.height; ++row)
    {
        const float y = (float(shot.height) / 2 - float(row) - 0.5f) / perUnit;
        if (Near(shot.At(x, y), colour))
        {
            if (std::isnan(top))
                top = y;
            bottom = y;
        }
    }
    return {(bottom + top) / 2, top - bottom};
}
} // namespace

// A tap throws the hero straight up as a ragdoll: half a second later its parts lie low on the ground (the body
// below its standing height, the gun down on the ground); three seconds later it has rested and stands again.
TEST_F(GameRunTest, TheRagdoll2DSceneThrowsTheHeroOnATapAndStandsItUpAgainOnceItHasRested)
{
    using namespace ragdoll2d_sample_scene;
    const float standY = kGroundTop + kHeroSize / 2;
    const std::string at = TouchPoint(kCameraSize, kHeroX, standY);
    constexpr int kTap = 20, kLaunched = kTap + 15, kStood = kTap + 100;
    m_Folder.WriteFile("taps.txt", std::to_string(kTap - 1) + " screenshot standing.png\n" + std::to_string(kTap) +
                                       " down " + at + "\n" + std::to_string(kTap + 1) + " up " + at + "\n" +
                                       std::to_string(kLaunched) + " screenshot thrown.png\n" + std::to_string(kStood) +
                                       " screenshot stood.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input", m_Folder.Path("taps.txt")}, status,
                 std::to_string(kStood).c_str(), false);
    ASSERT_TRUE(RanCleanly(status, output));
    const std::vector<const char*> files = {"standing.png", "thrown.png", "stood.png"};
    std::vector<Shot> shots;
    ASSERT_TRUE(ReadShots(m_Folder, kCameraSize, files, shots));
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
        {"the standing body's top", 0, kHeroX, bodyTop, kSampleRed},
        {"the standing gun", 0, gunX, standY + 0.05f, kSampleGreen},
        {"the ground under the gun", 0, gunX, kGroundTop - 0.1f, ground},
        {"nothing where the standing body's top was", 1, kHeroX, bodyTop, background},
        {"nothing where the standing gun was", 1, gunX, standY + 0.05f, background},
        {"the thrown body low on the ground", 1, kHeroX, kGroundTop + 0.1f, kSampleRed},
        {"the thrown gun on the ground", 1, gunX, kGroundTop + kBoneThickness / 2, kSampleGreen},
        {"the body's top again", 2, kHeroX, bodyTop, kSampleRed},
        {"the gun again", 2, gunX, standY + 0.05f, kSampleGreen},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(Near(shots[e.shot].At(e.x, e.y), e.colour)) << e.what << " in " << files[e.shot];
}

// The walker dragged 1.5 units right by the pointer: before, its green near foot and white far foot stand on the
// ground either side of it; after the drag and a second to settle, both feet stand on the ground again, the near
// foot stepped ahead past the far one, which stayed planted, and nothing of them is left where the near one
// started or above the ground.
TEST_F(GameRunTest, TheFootPlantingSceneStepsTheDraggedWalkersFeetOntoTheGround)
{
    using namespace foot_planting_sample_scene;
    const float grabY = kGroundTop + 0.55f;
    // A tap first puts the pointer where the drag starts: the mover's delta is the pointer's move since the last
    // frame, and a finger comes down where it likes.
    const std::string grab = TouchPoint(kCameraSize, kWalkerX, grabY);
    // The walker stands still from the fourth frame on: the tap comes in the fifth, the drag ten frames later.
    constexpr int kTap = 5, kDrag = kTap + 10, kStepped = kDrag + 46;
    std::string script = std::to_string(kTap) + " down " + grab + "\n" + std::to_string(kTap + 1) + " up " + grab +
                         "\n" + std::to_string(kDrag - 1) + " screenshot planted.png\n" + std::to_string(kDrag) +
                         " down " + grab + "\n";
    for (int i = 1; i <= 15; ++i)
        script +=
            std::to_string(kDrag + i) + " move " + TouchPoint(kCameraSize, kWalkerX + 0.1f * float(i), grabY) + "\n";
    script += std::to_string(kDrag + 16) + " up " + TouchPoint(kCameraSize, kWalkerX + 1.5f, grabY) + "\n" +
              std::to_string(kStepped) + " screenshot stepped.png\n";
    m_Folder.WriteFile("drag.txt", script);
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input", m_Folder.Path("drag.txt")}, status,
                 std::to_string(kStepped).c_str(), false);
    ASSERT_TRUE(RanCleanly(status, output));
    std::vector<Shot> shots;
    ASSERT_TRUE(ReadShots(m_Folder, kCameraSize, {"planted.png", "stepped.png"}, shots));
    const Shot &planted = shots[0], &stepped = shots[1];
    const float footY = kGroundTop + kFootHeight / 2, aboveFeet = kGroundTop + kFootHeight + 0.05f;
    // Standing: the feet a comfortable distance either side of the walker, each 0.24 wide.
    const auto nearBefore = RunOf(planted, footY, kSampleGreen), farBefore = RunOf(planted, footY, kSampleWhite);
    EXPECT_NEAR(kWalkerX - kComfyDistance, nearBefore.first, 0.02f);
    EXPECT_NEAR(kWalkerX + kComfyDistance, farBefore.first, 0.02f);
    EXPECT_NEAR(0.24f, nearBefore.second, 0.02f);
    // Stepped: both on the ground, both moved right, the near foot ahead of the far one now.
    const auto nearAfter = RunOf(stepped, footY, kSampleGreen), farAfter = RunOf(stepped, footY, kSampleWhite);
    ASSERT_FALSE(std::isnan(nearAfter.first)) << "the near foot on the ground";
    ASSERT_FALSE(std::isnan(farAfter.first)) << "the far foot on the ground";
    EXPECT_NEAR(0.24f, nearAfter.second, 0.02f) << "one near foot, whole";
    EXPECT_NEAR(0.24f, farAfter.second, 0.02f) << "one far foot, whole";
    // The near foot stepped past the far one, which stayed planted where it stood: the step put the walker back in
    // balance.
    EXPECT_GT(nearAfter.first, farAfter.first);
    EXPECT_GT(nearAfter.first, nearBefore.first + 1.5f);
    EXPECT_NEAR(farBefore.first, farAfter.first, 0.01f);
    EXPECT_TRUE(std::isnan(RunOf(stepped, aboveFeet, kSampleGreen).first)) << "the near foot lifted";
    EXPECT_TRUE(std::isnan(RunOf(stepped, aboveFeet, kSampleWhite).first)) << "the far foot lifted";
    EXPECT_FALSE(Near(stepped.At(nearBefore.first, footY), kSampleGreen)) << "the near foot where it started";
    // The body came with the pointer.
    EXPECT_TRUE(Near(stepped.At(kWalkerX + 1.4f, kGroundTop + 0.55f), kSampleRed));
    EXPECT_FALSE(Near(stepped.At(kWalkerX, kGroundTop + 0.55f), kSampleRed));
}

// The platformer hero jumps on the space key (legacy key code 32) held through its rise: 0.3 s after the jump
// frame its red body is found in the column where it stood, as high as the jump's speed and gravity put it, and
// after landing it stands on the ground again.
TEST_F(GameRunTest, ThePlatformerSceneJumpsTheHeroToItsHeightAndLandsItOnTheGround)
{
    using namespace platformer_sample_scene;
    // The hero stands still from the second frame on.
    constexpr int kJump = 10, kTop = kJump + 9, kLanded = kJump + 60;
    // The key reads as pressed in the frame it goes down in.
    m_Folder.WriteFile("jump.txt", std::to_string(kJump - 1) + " screenshot standing.png\n" + std::to_string(kJump) +
                                       " key 32 down\n" + std::to_string(kTop) + " screenshot jump.png\n" +
                                       std::to_string(kJump + 30) + " key 32 up\n" + std::to_string(kLanded) +
                                       " screenshot landed.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input", m_Folder.Path("jump.txt")}, status,
                 std::to_string(kLanded).c_str(), false);
    ASSERT_TRUE(RanCleanly(status, output));
    const std::vector<const char*> files = {"standing.png", "jump.png", "landed.png"};
    std::vector<Shot> shots;
    ASSERT_TRUE(ReadShots(m_Folder, kCameraSize, files, shots));
    // The middle of the red run up the hero's column.
    const auto bodyY = [](const Shot& shot) { return ColumnRunOf(shot, kHeroX - 0.2f, kSampleRed).first; };
    // On the ground, the controller's skin (0.08) under its capsule.
    const float standY = bodyY(shots[0]);
    EXPECT_NEAR(kGroundTop + kHeroSize / 2 + 0.08f, standY, 0.03f) << "standing";
    // The jump in steps of 1/30 s, 0.3 s after the frame it starts in: the take-off speed of 25 for that frame and
    // the next (the first airborne frame adds no gravity), then 6.6 times gravity taken off every frame.
    const float dt = 1.0f / 30, g = 9.81f * 6.6f;
    float speed = 25, rise = 2 * speed * dt;
    for (int frame = 2; frame <= kTop - kJump; ++frame)
    {
        speed -= g * dt;
        rise += speed * dt;
    }
    EXPECT_GT(rise, 4.0f);
    EXPECT_NEAR(standY + rise, bodyY(shots[1]), 0.05f) << "0.3 s after the jump";
    EXPECT_NEAR(standY, bodyY(shots[2]), 0.05f) << "landed";
}

// The dummy's fake jump on the space key held from frame 10: two thirds of a second later its Animator is in
// "Rise", whose animation holds the red body a body's height up in the column where it stood; after the fall,
// which lasts as long as the rise, the Animator is back in "Idle" and the body stands on the ground again.
TEST_F(GameRunTest, TheAnimatorDummySceneShowsTheFakeJumpsTopAndItsLanding)
{
    using namespace animator_dummy_sample_scene;
    // The dummy stands still from the second frame on.
    constexpr int kJump = 10, kTop = kJump + 20, kLanded = kJump + 52;
    m_Folder.WriteFile("jump.txt", std::to_string(kJump - 1) + " screenshot standing.png\n" + std::to_string(kJump) +
                                       " key 32 down\n" + std::to_string(kTop) + " screenshot top.png\n" +
                                       std::to_string(kLanded) + " screenshot landed.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input", m_Folder.Path("jump.txt")}, status,
                 std::to_string(kLanded).c_str(), false);
    ASSERT_TRUE(RanCleanly(status, output));
    const std::vector<const char*> files = {"standing.png", "top.png", "landed.png"};
    std::vector<Shot> shots;
    ASSERT_TRUE(ReadShots(m_Folder, kCameraSize, files, shots));
    // Left of the eyes, up the body's column.
    const float column = kDummyX - 0.15f, standY = kGroundTop + kBodyHeight / 2;
    const float heights[3] = {standY, standY + kRiseHeight, standY};
    for (int i = 0; i < 3; ++i)
    {
        const auto body = ColumnRunOf(shots[i], column, kSampleRed);
        EXPECT_NEAR(heights[i], body.first, 0.03f) << files[i];
        EXPECT_NEAR(kBodyHeight, body.second, 0.03f) << "one whole body in " << files[i];
    }
}
