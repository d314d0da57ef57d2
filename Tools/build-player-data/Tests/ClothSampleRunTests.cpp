// The cloth sample opened with "-scene": after 120 frames the flag hangs from its pinned edge, so the picture
// has the flag's colour just below that edge and the background where the free corner started.

#include "Tools/build-player-data/ClothSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Where a world point lands in the picture of the sample's camera (unturned, looking along +z): column and row
// from the top left.
void ClothPixel(float x, float y, float z, uint32_t width, uint32_t height, uint32_t& column, uint32_t& row)
{
    using namespace cloth_sample_scene;
    const float depth = z - kCameraPosition[2];
    const float halfHeight = std::tan(kFieldOfView * 0.5f * 3.1415927f / 180.0f);
    const float halfWidth = halfHeight * float(width) / float(height);
    const float ndcX = (x - kCameraPosition[0]) / depth / halfWidth;
    const float ndcY = (y - kCameraPosition[1]) / depth / halfHeight;
    column = uint32_t((ndcX + 1.0f) * 0.5f * float(width));
    row = uint32_t((1.0f - ndcY) * 0.5f * float(height));
}

bool HasColour(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t column, uint32_t row, const float rgb[3])
{
    const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - rgb[i] * 255.0f) >= 8)
            return false;
    return true;
}
} // namespace

TEST_F(SampleSceneRunTest, TheClothSampleFlagHangsFromItsPinnedEdge)
{
    using namespace cloth_sample_scene;
    int status = -1;
    const std::string output = PlaySampleScene(kSceneName, {"-timestep", "0.02"}, 120, ShotAt(120, "cloth.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("(Filename:")) << line;
    }
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("cloth.png"), width, height, pixels) && width > 0 && height > 0);
    uint32_t column = 0, row = 0;
    // Just below the middle of the pinned edge, in the plane the flag hangs in.
    ClothPixel(0.0f, -0.1f, 0.0f, width, height, column, row);
    ASSERT_LT(row, height);
    EXPECT_TRUE(HasColour(pixels, width, column, row, kFlagColor)) << column << " " << row;
    // Where the free corner was at the start: the flag has swung away from it.
    const float corner = kHalfWidth, reach = -(kSide - 1) * kSpacing;
    ClothPixel(corner, 0.0f, reach, width, height, column, row);
    ASSERT_LT(column, width);
    EXPECT_FALSE(HasColour(pixels, width, column, row, kFlagColor)) << column << " " << row;
    EXPECT_TRUE(HasColour(pixels, width, column, row, kBackground)) << column << " " << row;
}
