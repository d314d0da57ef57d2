// Cube-map faces projected onto spherical harmonics: the formats taken, the weighting of a uniform face and
// the sRGB conversion of bytes.

#include "Runtime/Graphics/CubemapSphericalHarmonics.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// AddCubemapFaceToSH adds to the coefficients it is given, so the tests start from a set cleared
// here and see just what the faces contributed.
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

// An N x N face of bytes alpha, red, green, blue, every texel alike.
std::vector<uint8_t> UniformBytes(int32_t size, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> texels;
    // Four bytes a texel, rows without padding: a face of size 4 has rows of 16 bytes, the row
    // size its CubemapFaceImage must state.
    for (int32_t i = 0; i < size * size; ++i)
        texels.insert(texels.end(), {255, red, green, blue});
    return texels;
}

const Vector3f kCentre(0, 0, 1), kU(1, 0, 0), kV(0, -1, 0);
// The first factor squared is 1 / (4 pi) and 12.566371 is 4 pi, so the product is 1 before the
// division: one white face of six adds 1/6, about 0.1667.
const float kFirstCoefficientOfWhite = 0.2820948f * 0.2820948f * 12.566371f / 6.0f;

TEST(CubemapSphericalHarmonicsTest, OnlyByteAndFloatFacesAreProjected)
{
    const std::vector<uint8_t> texels = UniformBytes(4, 255, 255, 255);
    for (int32_t format : {0, 4, 7, 63})
    {
        SphericalHarmonicsL2 sh = Zero();
        // A coefficient that is not zero tells a set left alone from one that was cleared; with
        // zeros alone both would pass.
        sh.sh[3] = 2.0f;
        AddCubemapFaceToSH(sh, CubemapFaceImage{format, 4, 16, texels.data()}, kU, kV, kCentre, false);
        EXPECT_EQ(2.0f, sh.sh[3]) << format;
        // 27 is three channels of nine coefficients.
        for (int i = 0; i < 27; ++i)
        {
            if (i != 3)
            {
                EXPECT_EQ(0.0f, sh.sh[i]) << format << " " << i;
            }
        }
    }
}

TEST(CubemapSphericalHarmonicsTest, AWhiteFaceAddsTheConstantBandsShareOfTheSphere)
{
    const std::vector<uint8_t> bytes = UniformBytes(8, 255, 255, 255);
    std::vector<float> floats;
    for (int i = 0; i < 8 * 8; ++i)
        floats.insert(floats.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    // The third value is the row size in bytes: 8 texels of 4 bytes make 32, 8 texels of four
    // floats make 128.
    const CubemapFaceImage faces[] = {{kCubemapFaceBytesARGB, 8, 32, bytes.data()},
                                      {kCubemapFaceFloatsARGB, 8, 8 * 16, floats.data()}};
    for (const CubemapFaceImage& face : faces)
    {
        SphericalHarmonicsL2 sh = Zero();
        // This is the red channel's constant term. Red must end at 1 + 1/6 and the other two at
        // 1/6, so a projection that overwrote instead of adding would fail.
        sh.sh[0] = 1.0f;
        AddCubemapFaceToSH(sh, face, kU, kV, kCentre, false);
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR((channel == 0 ? 1.0f : 0.0f) + kFirstCoefficientOfWhite, sh.Get(channel, 0), 1e-6f);
            // The tangent axes x and y cancel by symmetry; the face's own axis z does not.
            EXPECT_NEAR(0.0f, sh.Get(channel, 1), 1e-6f);
            EXPECT_NEAR(0.0f, sh.Get(channel, 3), 1e-6f);
            EXPECT_GT(sh.Get(channel, 2), 0.01f);
        }
    }
    // The six faces of a white cube sum to the constant 1.
    const Vector3f frames[6][3] = {{Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
                                   {Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
                                   {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
                                   {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
                                   {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0)},
                                   {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, -1, 0)}};
    SphericalHarmonicsL2 cube = Zero();
    // A frame lists centre, u, v while the call takes u, v, centre, hence the indices 1, 2, 0.
    // Each face gives 1/6 to the constant term, and the higher terms cancel only over the complete
    // sphere.
    for (const auto& frame : frames)
        AddCubemapFaceToSH(cube, faces[0], frame[1], frame[2], frame[0], false);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(1.0f, cube.Get(channel, 0), 1e-5f);
        for (int k = 1; k < 9; ++k)
            EXPECT_NEAR(0.0f, cube.Get(channel, k), 1e-5f) << k;
    }
}

// Red 10 is 0.0392 of full scale, on the linear part of the sRGB curve, so it is divided by 12.92.
// Blue 128 is on the power part: 0.50196 becomes 0.21586.
TEST(CubemapSphericalHarmonicsTest, ConversionFromSRGBDividesLowBytesAndKeepsFullOnes)
{
    const std::vector<uint8_t> texels = UniformBytes(2, 10, 255, 128);
    SphericalHarmonicsL2 converted = Zero(), plain = Zero();
    const CubemapFaceImage face = {kCubemapFaceBytesARGB, 2, 8, texels.data()};
    AddCubemapFaceToSH(converted, face, kU, kV, kCentre, true);
    AddCubemapFaceToSH(plain, face, kU, kV, kCentre, false);
    EXPECT_NEAR(kFirstCoefficientOfWhite * (10.0f / 255.0f) / 12.92f, converted.Get(0, 0), 1e-7f);
    EXPECT_NEAR(kFirstCoefficientOfWhite, converted.Get(1, 0), 1e-6f);
    EXPECT_NEAR(kFirstCoefficientOfWhite * 0.21586f, converted.Get(2, 0), 1e-5f);
    EXPECT_NEAR(kFirstCoefficientOfWhite * (10.0f / 255.0f), plain.Get(0, 0), 1e-7f);
    // Compared exactly: converting a full byte must give the very value that no conversion gives.
    EXPECT_EQ(converted.Get(1, 0), plain.Get(1, 0));
}
} // namespace
