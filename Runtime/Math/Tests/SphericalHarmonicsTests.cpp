/*
 * Checks the 27 coefficients that adding ambient and directional light produces, then the sums and
 * the packing into seven shader vectors. Each test starts from zeroed coefficients, so the values
 * it reads come from its own calls alone.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}
} // namespace

TEST(SphericalHarmonics, AmbientTouchesOnlyTheConstantTerms)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(Vector3f(1, 2, 3));
    // Storage is nine coefficients per colour channel, so the channels' constant terms sit at 0, 9
    // and 18.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(i == 0 ? 1.0f : i == 9 ? 2.0f : i == 18 ? 3.0f : 0.0f, sh.sh[i]) << i;
}

TEST(SphericalHarmonics, DirectionalLightCoefficients)
{
    const struct
    {
        Vector3f direction;
        float red[9];
    } cases[] = {
        {{1, 0, 0}, {4.0f / 17, 0, 0, 8.0f / 17, 0, 0, -1.25f / 17, 0, 3.75f / 17}},
        {{0, 1, 0}, {4.0f / 17, 8.0f / 17, 0, 0, 0, 0, -1.25f / 17, 0, -3.75f / 17}},
        {{0, 0, 1}, {4.0f / 17, 0, 8.0f / 17, 0, 0, 0, 2.5f / 17, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SphericalHarmonicsL2 sh = Zero();
        sh.AddDirectionalLight(c.direction, Vector3f(1, 0, 0));
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_NEAR(c.red[k], sh.Get(0, k), 2e-6f) << k;
            EXPECT_EQ(0.0f, sh.Get(1, k));
            EXPECT_EQ(0.0f, sh.Get(2, k));
        }
    }
}

TEST(SphericalHarmonics, SumsAndShaderConstants)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    for (int i = 0; i < 27; ++i)
        b.sh[i] = float(i + 1);
    // Element 26 of b is 27: the sum gives 27 and the weighted add another 13.5, so 40.5.
    a += b;
    a.AddWeighted(b, 0.5f);
    EXPECT_EQ(1.5f * 27, a.sh[26]);

    Vector4f out[7];
    Zero().GetShaderConstants(out);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Vector4f(0, 0, 0, 0), out[i]);
    // The last w is a fixed 1, even when all coefficients are zero.
    EXPECT_EQ(Vector4f(0, 0, 0, 1), out[6]);

    b.GetShaderConstants(out);
    // Green is channel 1: coefficients 10..18 in one-based values.
    EXPECT_EQ(Vector4f(13, 11, 12, 10 - 16), out[1]);
    EXPECT_EQ(Vector4f(14, 15, 3 * 16, 17), out[4]);
    // The ninth coefficient of each channel: 9, 18 and 27.
    EXPECT_EQ(Vector4f(9, 18, 27, 1), out[6]);
}
