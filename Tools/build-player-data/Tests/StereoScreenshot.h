#pragma once
// What the player's screenshot of the stereo sample shows when the test headset's eyes are mirrored side by side:
// the square left eye red and the square right eye blue, each filling its half's width, with black bands above and
// below them. The plain picture of the sample (no headset) shows the two colours over the whole height, and
// without the headset's projections both eyes would show red left of their middles and blue right of them.

#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Tools/build-player-data/XRStereoSampleSceneSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace PlayerRuns
{
inline void ExpectEyesSideBySide(const std::string& png, uint32_t expectedWidth = 0, uint32_t expectedHeight = 0)
{
    using namespace xr_stereo_sample_scene;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(png, width, height, pixels) && width > 8 && height > 8) << png;
    if (expectedWidth != 0)
    {
        EXPECT_EQ(expectedWidth, width);
        EXPECT_EQ(expectedHeight, height);
    }
    const auto shows = [&](uint32_t column, uint32_t row, const float rgb[3])
    {
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int(std::lround(rgb[i] * 255.0f))) > 2)
                return false;
        return true;
    };
    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t row : {height / 4, height / 2, height - height / 4})
        for (uint32_t column : {width / 16, width / 4, width / 2 - width / 16})
        {
            EXPECT_TRUE(shows(column, row, kLeftColor)) << column << ", " << row;
            EXPECT_TRUE(shows(width - 1 - column, row, kRightColor)) << width - 1 - column << ", " << row;
        }
    const uint32_t band = (height - width / 2) / 2;
    ASSERT_GT(band, 4u);
    for (uint32_t column : {width / 4, width - width / 4})
        for (uint32_t row : {1u, band - 2, height - band + 2, height - 2})
            EXPECT_TRUE(shows(column, row, black)) << column << ", " << row;
}
} // namespace PlayerRuns
