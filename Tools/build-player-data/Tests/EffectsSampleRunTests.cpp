// The effects sample opened with "-scene", driven by taps: a click on the sky spawns nothing, a click on the ground
// spawns the selected prefab where the ray meets it, the Next button and the arrow keys select the following prefabs,
// a spawned looping fountain stops by itself, the ground switch hides the ground, and the canvas effect draws its
// particles in the tiles of its sheet.

#include "Tools/build-player-data/BattleSceneSource.h"
#include "Tools/build-player-data/EffectsSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace effects_sample_run
{
// The player's screen, in pixels.
constexpr float kScreenWidth = 750.0f;
constexpr float kScreenHeight = 1334.0f;

struct Point3
{
    float x, y, z;
};

// The sample camera's axes: pitched down about +x.
struct SampleView
{
    float tanHalf, aspect;
    Point3 eye, forward, up;

    SampleView()
    {
        using namespace effects_sample_scene;
        const float pitch = kCameraPitchDegrees * 3.1415927f / 180.0f;
        tanHalf = std::tan(kFieldOfView * 0.5f * 3.1415927f / 180.0f);
        aspect = kScreenWidth / kScreenHeight;
        eye = {kCameraPosition[0], kCameraPosition[1], kCameraPosition[2]};
        forward = {0.0f, -std::sin(pitch), std::cos(pitch)};
        up = {0.0f, std::cos(pitch), std::sin(pitch)};
    }

    // Where the ray through the screen point (bottom-left origin) meets the ground's top, y 0.
    Point3 GroundUnder(float sx, float sy) const
    {
        const float nx = 2.0f * sx / kScreenWidth - 1.0f, ny = 2.0f * sy / kScreenHeight - 1.0f;
        const Point3 d = {nx * tanHalf * aspect, forward.y + ny * tanHalf * up.y, forward.z + ny * tanHalf * up.z};
        const float s = -eye.y / d.y;
        return {eye.x + s * d.x, 0.0f, eye.z + s * d.z};
    }

    // The picture's column and row (from the top) of a world point.
    void Pixel(const Point3& p, int& column, int& row) const
    {
        const Point3 d = {p.x - eye.x, p.y - eye.y, p.z - eye.z};
        const float depth = d.y * forward.y + d.z * forward.z, height = d.y * up.y + d.z * up.z;
        column = int((d.x / (depth * tanHalf * aspect) + 1.0f) * 0.5f * kScreenWidth);
        row = int((1.0f - height / (depth * tanHalf)) * 0.5f * kScreenHeight);
    }
};

struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* At(int column, int row) const { return &pixels[(size_t(row) * width + size_t(column)) * 4]; }
    static bool Near(const uint8_t* p, const uint8_t rgb[3], int tolerance = 6)
    {
        return std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
               std::abs(p[2] - rgb[2]) <= tolerance;
    }
    int Count(const uint8_t rgb[3]) const
    {
        int count = 0;
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t column = 0; column < width; ++column)
                count += Near(At(int(column), int(row)), rgb) ? 1 : 0;
        return count;
    }
};

// The canvas's scale with the screen, matched halfway between width and height.
float CanvasScale()
{
    using namespace effects_sample_scene;
    return std::exp(0.5f * (std::log(kScreenWidth / kReferenceWidth) + std::log(kScreenHeight / kReferenceHeight)));
}
} // namespace effects_sample_run

TEST_F(SampleSceneRunTest, TheEffectsSampleSpawnsWhereAClickMeetsTheGroundAndNowhereOnAMiss)
{
    using namespace effects_sample_scene;
    using namespace effects_sample_run;
    const SampleView view;
    // The sky over the ground's far edge, under the texts; two points on the ground, left and right of the middle.
    const float sky[2] = {375.0f, 1150.0f}, first[2] = {375.0f, 400.0f}, second[2] = {200.0f, 600.0f},
                third[2] = {550.0f, 500.0f};
    ASSERT_GT(view.GroundUnder(sky[0], sky[1]).z, kGroundCentre[2] + kGroundSize[2] / 2)
        << "the sky point's ray meets the ground";
    const float scale = CanvasScale();
    const float next[2] = {kScreenWidth / 2 + kButtonX * scale, kScreenHeight / 2 + kButtonY * scale};
    std::ostringstream script;
    auto tap = [&script](int frame, const float at[2])
    {
        script << frame << " down " << at[0] << ' ' << at[1] << '\n'
               << frame + 1 << " up " << at[0] << ' ' << at[1] << '\n';
    };
    tap(20, sky);
    script << "23 screenshot miss.png\n";
    tap(30, first);
    script << "33 screenshot hit.png\n";
    tap(40, next);
    tap(50, second);
    script << "53 screenshot next.png\n";
    // Three steps right select the looping fountain: spawned, it plays, stops 2.5 s later and is gone before 4.5 s.
    for (int frame : {60, 62, 64})
        script << frame << " key 275 down\n" << frame + 1 << " key 275 up\n";
    tap(70, third);
    script << "110 screenshot playing.png\n" << 70 + 225 << " screenshot stopped.png\n";
    // The ground switch hides the ground's picture.
    const float groundSwitch[2] = {kScreenWidth / 2 - kSwitchX * scale, kScreenHeight / 2 + kSwitchY * scale};
    ASSERT_GT(view.GroundUnder(groundSwitch[0], groundSwitch[1]).z, kGroundCentre[2] + kGroundSize[2] / 2)
        << "the switch's ray meets the ground";
    tap(300, groundSwitch);
    constexpr int kLastShot = 305;
    script << kLastShot << " screenshot hidden.png\n";
    int status = -1;
    const std::string output = PlaySampleScene(kSceneName, {"-timestep", "0.02"}, kLastShot, script.str(), status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("xception")) << line;
    }
    Picture miss, hit, afterNext, playing, stopped, hidden;
    for (auto [name, picture] : {std::pair{"miss.png", &miss},
                                 {"hit.png", &hit},
                                 {"next.png", &afterNext},
                                 {"playing.png", &playing},
                                 {"stopped.png", &stopped},
                                 {"hidden.png", &hidden}})
    {
        ASSERT_TRUE(ReadPNG(m_Folder.Path(name), picture->width, picture->height, picture->pixels)) << name;
        ASSERT_EQ(uint32_t(kScreenWidth), picture->width);
        ASSERT_EQ(uint32_t(kScreenHeight), picture->height);
    }
    // The first prefab by name is the bonus token, a flat square centred on its root; its lower half is under the
    // ground. Before any hit the picture holds none of its colour.
    const uint8_t* token = battle_scene::kBonusTokenColour;
    EXPECT_EQ(0, miss.Count(token));
    const Point3 at = view.GroundUnder(first[0], first[1]);
    int column = 0, row = 0;
    view.Pixel({at.x, battle_scene::kBonusTokenSide / 4, at.z}, column, row);
    ASSERT_TRUE(column >= 0 && column < int(kScreenWidth) && row >= 0 && row < int(kScreenHeight))
        << column << " " << row;
    EXPECT_TRUE(Picture::Near(hit.At(column, row), token)) << column << " " << row;
    // Just below the ground point: the ground, which hides the square's lower half.
    view.Pixel({at.x, 0.0f, at.z - 0.05f}, column, row);
    const uint8_t ground[3] = {uint8_t(kGroundColor[0] * 255 + 0.5f), uint8_t(kGroundColor[1] * 255 + 0.5f),
                               uint8_t(kGroundColor[2] * 255 + 0.5f)};
    EXPECT_TRUE(Picture::Near(hit.At(column, row + 4), ground, 3)) << column << " " << row;
    // A unit to the right of the token the switch leaves the background where the ground was.
    view.Pixel({at.x + 1.0f, 0.0f, at.z}, column, row);
    const uint8_t background[3] = {uint8_t(kBackground[0] * 255 + 0.5f), uint8_t(kBackground[1] * 255 + 0.5f),
                                   uint8_t(kBackground[2] * 255 + 0.5f)};
    EXPECT_TRUE(Picture::Near(hit.At(column, row), ground, 3)) << column << " " << row;
    EXPECT_TRUE(Picture::Near(hidden.At(column, row), background, 3)) << column << " " << row;

    // Next selected the large match's frame: its top bar stands over the second ground point; the token stays one.
    const Point3 second3 = view.GroundUnder(second[0], second[1]);
    const float bar = (battle_scene::kEffectFrameSide - battle_scene::kEffectFrameEdge) / 2;
    view.Pixel({second3.x, bar, second3.z}, column, row);
    EXPECT_TRUE(Picture::Near(afterNext.At(column, row), battle_scene::kMatchEffectColours[1])) << column << " " << row;
    EXPECT_EQ(hit.Count(token), afterNext.Count(token));

    // Below the texts and the switches' white faces the fountain's particles are the only white.
    const int switchesBottom = int(kScreenHeight / 2 - (kSwitchY - kSwitchSize[1] / 2) * scale) + 1;
    auto whiteBelowTexts = [switchesBottom](const Picture& picture)
    {
        const uint8_t white[3] = {255, 255, 255};
        int count = 0;
        for (uint32_t row = uint32_t(switchesBottom); row < picture.height; ++row)
            for (uint32_t column = 0; column < picture.width; ++column)
                count += Picture::Near(picture.At(int(column), int(row)), white, 2) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(0, whiteBelowTexts(afterNext));
    EXPECT_GT(whiteBelowTexts(playing), 100);
    EXPECT_EQ(0, whiteBelowTexts(stopped));

    // The canvas effect: every particle shows one of the sheet's tile colours, never the bare white of a missing
    // sheet; over their two seconds of life they walk through several frames.
    const float cx = kScreenWidth / 2 + kCanvasEffectPosition[0] * scale;
    const float cy = kScreenHeight / 2 - kCanvasEffectPosition[1] * scale;
    const int reach = int(400 * scale);
    std::set<int> frames;
    int white = 0;
    const uint8_t bare[3] = {255, 255, 255};
    for (int r = std::max(switchesBottom, int(cy) - reach); r < std::min(int(kScreenHeight), int(cy) + reach); ++r)
        for (int c = std::max(0, int(cx) - reach); c < std::min(int(kScreenWidth), int(cx) + reach); ++c)
        {
            white += Picture::Near(hit.At(c, r), bare, 2) ? 1 : 0;
            for (int32_t frame = 0; frame < kSheetTiles * kSheetTiles; ++frame)
            {
                uint8_t rgb[3];
                SheetTileColour(frame, rgb);
                if (Picture::Near(hit.At(c, r), rgb, 2))
                    frames.insert(frame);
            }
        }
    EXPECT_EQ(0, white);
    EXPECT_GE(frames.size(), 3u);
}
