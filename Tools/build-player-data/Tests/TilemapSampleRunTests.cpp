// The tilemap sample opened with "-scene": the tilemaps start every cell once, the marker cell's copy stands at
// the cell's anchored world position under the moved tilemap, the refreshed animated cell's tile hands over its
// three frames, and the screenshot shows each cell's colour where the cell lies and the dropped box resting on the
// top row and the second box on the row a composite merged; no error line.

#include "Tools/build-player-data/Tests/SampleRuns.h"
#include "Tools/build-player-data/TilemapSampleSceneSource.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

TEST_F(SampleSceneRunTest, TheTilemapSampleStartsItsCellsAndHandsOverTheAnimatedFrames)
{
    int status = -1;
    const std::string output = PlaySampleScene(tilemap_sample_scene::kSceneName, {"-timestep", "0.1"}, 25,
                                               ShotAt(25, "tilemap.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace tilemap_sample_scene;

    const size_t tiles = output.find(kTilesLine);
    ASSERT_NE(std::string::npos, tiles) << output;
    // The sample tiles count the cells of both tilemaps.
    EXPECT_EQ(kColumns * kRows + kMergedColumns, std::atoi(output.c_str() + tiles + std::strlen(kTilesLine)));

    const size_t marker = output.find(kMarkerLine);
    ASSERT_NE(std::string::npos, marker) << output;
    std::istringstream at(output.substr(marker + std::strlen(kMarkerLine)));
    float position[3] = {};
    at >> position[0] >> position[1] >> position[2];
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(kTilemapOffset[i] + float(kMarkerCell[i]) + kTileAnchor[i], position[i], 1e-3f) << "axis " << i;
    EXPECT_NEAR(kTilemapOffset[2], position[2], 1e-3f);

    const size_t animation = output.find(kAnimationLine);
    ASSERT_NE(std::string::npos, animation) << output;
    const std::string frames = output.substr(animation + std::strlen(kAnimationLine),
                                             output.find('\n', animation) - animation - std::strlen(kAnimationLine));
    EXPECT_EQ(std::string(kFrameNames[0]) + ", " + kFrameNames[1] + ", " + kFrameNames[2], frames);

    // Each cell's centre, and the background beside the tilemap. After about 2.5 s at one frame a second the
    // animated cell shows its third frame.
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("tilemap.png"), width, height, pixels) && width > 0 && height > 0);
    const float unit = float(height) / (2.0f * kCameraSize);
    const auto colourAt = [&](float x, float y)
    {
        const uint32_t column = uint32_t(float(width) / 2.0f + x * unit);
        const uint32_t row = uint32_t(float(height) / 2.0f - y * unit);
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto near = [](const std::array<int, 3>& seen, const uint8_t (&wanted)[3])
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(seen[c] - int(wanted[c])) > 3)
                return false;
        return true;
    };
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x)
        {
            const bool isMarker = x == kMarkerCell[0] && y == kMarkerCell[1];
            const bool isAnimated = x == kAnimatedCell[0] && y == kAnimatedCell[1];
            const std::array<int, 3> seen = colourAt(kTilemapOffset[0] + float(x) + 0.5f, kTilemapOffset[1] + float(y) + 0.5f);
            EXPECT_TRUE(near(seen, isMarker ? kMarkerColour : isAnimated ? kFrameColours[2] : kFlatColour))
                << "cell " << x << "," << y << " shows " << seen[0] << " " << seen[1] << " " << seen[2];
        }
    const uint8_t background[3] = {uint8_t(std::lround(kBackground[0] * 255)), uint8_t(std::lround(kBackground[1] * 255)),
                                   uint8_t(std::lround(kBackground[2] * 255))};
    EXPECT_TRUE(near(colourAt(0.0f, kTilemapOffset[1] + float(kRows) + 1.0f), background)) << "above the tilemap";
    EXPECT_TRUE(near(colourAt(0.0f, kTilemapOffset[1] - 1.0f), background)) << "below the tilemap";
    // The box has landed on the tilemap's collider: its colour just above the top row's edge, and the background
    // above the box.
    const float top = kTilemapOffset[1] + float(kRows);
    const std::array<int, 3> box = colourAt(kBoxStart[0], top + 0.15f);
    EXPECT_TRUE(near(box, kBoxColour)) << "above the top row: " << box[0] << " " << box[1] << " " << box[2];
    EXPECT_TRUE(near(colourAt(kBoxStart[0], top + 1.2f), background)) << "above the resting box";
    EXPECT_TRUE(near(colourAt(kBoxStart[0], top - 0.5f), kFlatColour)) << "the top row under the box";
    // The second box rests on the row the composite merged.
    const float mergedTop = kMergedTilemapOffset[1] + 1.0f;
    const std::array<int, 3> merged = colourAt(kMergedBoxStart[0], mergedTop + 0.15f);
    EXPECT_TRUE(near(merged, kMergedBoxColour))
        << "above the merged row: " << merged[0] << " " << merged[1] << " " << merged[2];
    EXPECT_TRUE(near(colourAt(kMergedBoxStart[0], mergedTop + 1.2f), background)) << "above the second box";
    for (int32_t x = 0; x < kMergedColumns; ++x)
        EXPECT_TRUE(near(colourAt(kMergedTilemapOffset[0] + float(x) + 0.5f, mergedTop - 0.5f), kFlatColour))
            << "merged cell " << x;

    // No error line (the device's extension list names "GL_KHR_no_error").
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
}
