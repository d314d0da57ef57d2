#pragma once
// Read-back checks of a 3D text "Hi" on a 64 x 64 target over which x and y from -1 to 1 (world under the
// camera, or clip space) run: every changed pixel lies inside the text's bounds and inside one letter's quad,
// each letter has coverage with a fully covered pixel, and the H shows two stems above its crossbar. A GUI
// text "Hi" is checked against its screen rectangle in pixels instead.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace textpixeltest
{
struct PixelBox
{
    int x0, y0, x1, y1; // inclusive, rows from the bottom
    bool Contains(int x, int y, int margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

inline PixelBox ToPixels(float minX, float minY, float maxX, float maxY)
{
    auto px = [](float v) { return int(std::floor((v + 1.0f) * 32.0f)); };
    return PixelBox{px(minX), px(minY), px(maxX) - 1, px(maxY) - 1};
}

// `frame` (rows from the bottom) against the text mesh's bounds and its two quads, all moved by `at`.
inline void ExpectLettersOfHi(const std::vector<shaderdraw::Pixel>& frame, const Mesh& mesh, const Vector3f& at,
                              const shaderdraw::Pixel& background)
{
    const AABB bounds = mesh.GetLocalAABB();
    const PixelBox all = ToPixels(at.x + bounds.GetMin().x, at.y + bounds.GetMin().y, at.x + bounds.GetMax().x,
                                  at.y + bounds.GetMax().y);
    ASSERT_GT(all.x1 - all.x0, 20) << "the text spans a good part of the target";
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    mesh.GetVertices(positions);
    ASSERT_EQ(8u, positions.size());
    PixelBox letters[2];
    for (int q = 0; q < 2; ++q)
    {
        const Vector3f* v = &positions[size_t(q) * 4];
        letters[q] = ToPixels(at.x + std::min(v[0].x, v[2].x), at.y + std::min(v[0].y, v[2].y),
                              at.x + std::max(v[0].x, v[2].x), at.y + std::max(v[0].y, v[2].y));
    }
    int inside[2] = {0, 0}, strongest[2] = {0, 0}, outsideBounds = 0, outsideLetters = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const shaderdraw::Pixel& p = frame[size_t(y) * 64 + size_t(x)];
            if (p == background)
                continue;
            outsideBounds += all.Contains(x, y, 1) ? 0 : 1;
            bool inLetter = false;
            for (int q = 0; q < 2; ++q)
                if (letters[q].Contains(x, y, 1))
                {
                    ++inside[q];
                    strongest[q] = std::max(strongest[q], int(p[0]));
                    inLetter = true;
                }
            outsideLetters += inLetter ? 0 : 1;
        }
    EXPECT_EQ(0, outsideBounds) << "bounds " << all.x0 << "," << all.y0 << " to " << all.x1 << "," << all.y1 << "; H "
                                << letters[0].x0 << "," << letters[0].y0 << " to " << letters[0].x1 << ","
                                << letters[0].y1 << "; i " << letters[1].x0 << "," << letters[1].y0 << " to "
                                << letters[1].x1 << "," << letters[1].y1;
    EXPECT_EQ(0, outsideLetters) << "nothing between or around the letters";
    EXPECT_GT(inside[0], 30) << "H has coverage";
    EXPECT_GT(inside[1], 8) << "i has coverage";
    // Each letter's stems cover whole pixels in the text's (red or white) colour.
    EXPECT_GT(strongest[0], 200);
    EXPECT_GT(strongest[1], 200);
    // The H's two stems are lit above the crossbar and the gap between them is not.
    const int row = (letters[0].y0 + 3 * letters[0].y1) / 4;
    int runs = 0;
    bool previous = false;
    for (int x = letters[0].x0; x <= letters[0].x1; ++x)
    {
        const bool lit = frame[size_t(row) * 64 + size_t(x)][0] > 128;
        runs += lit && !previous ? 1 : 0;
        previous = lit;
    }
    EXPECT_EQ(2, runs) << "two stems at row " << row;
}

// `frame` against a GUI text's screen rectangle (pixels, rows from the bottom): the H left of `split`, the i
// right of it.
inline void ExpectLettersOfHiInRect(const std::vector<shaderdraw::Pixel>& frame, const Rectf& rect, float split,
                                    const shaderdraw::Pixel& background)
{
    int letters[2] = {0, 0}, strongest[2] = {0, 0}, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const shaderdraw::Pixel& p = frame[size_t(y) * 64 + size_t(x)];
            if (p == background)
                continue;
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            if (cx < rect.x - 1 || cx > rect.x + rect.width + 1 || cy < rect.y - 1 || cy > rect.y + rect.height + 1)
                ++outside;
            const int letter = cx < split ? 0 : 1;
            ++letters[letter];
            strongest[letter] = std::max(strongest[letter], int(p[0]));
        }
    EXPECT_EQ(0, outside) << rect.x << "," << rect.y << " " << rect.width << " x " << rect.height;
    EXPECT_GT(letters[0], 15) << "H has coverage";
    EXPECT_GT(letters[1], 4) << "i has coverage";
    EXPECT_GT(strongest[0], 200);
    EXPECT_GT(strongest[1], 200);
}
} // namespace textpixeltest
