/*
 * Computes gradient noise by hashing the four corners of the unit cell around a point into
 * gradients and blending their contributions. Noise folds the input to non-negative coordinates,
 * splits them into cell and fraction, looks the corners up in a permutation table built at compile
 * time, and interpolates along x, then y. The normalized variant only shifts and scales that
 * result. No state changes between calls, so equal inputs give equal outputs.
 */
#include "Runtime/Math/PerlinNoise.h"

#include "Runtime/Math/FloatMath.h"

#include <algorithm>
#include <array>

namespace
{
// The reference permutation of improved noise, twice, so that index sums up to 511 need no wrapping.
constexpr int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr std::array<int, 512> MakeDoubledPermutation()
{
    std::array<int, 512> p{};
    for (int i = 0; i < 512; ++i)
        p[i] = kPermutation[i & 255];
    return p;
}

constexpr std::array<int, 512> P = MakeDoubledPermutation();

// The cell index modulo 256. Beyond 2^23 every float is an integer, the fractions are 0 and the noise
// is 0 whatever the cell, so huge and non-finite inputs only need a defined conversion.
int LowByte(float t)
{
    // Expects t already truncated and non-negative: 300 gives 44. NaN fails the comparison and
    // takes the 0 branch.
    return t < 8388608.0f ? static_cast<int>(t) & 255 : 0;
}

float Fade(float t)
{
    // 6t^5 - 15t^4 + 10t^3 runs from 0 to 1 with zero first and second derivatives at both ends,
    // which keeps the noise smooth across cell borders.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Grad(int hash, float a, float b)
{
    // The low four bits choose a gradient, and the result is its dot product with the offset (a,
    // b): h = 0 gives a + b, h = 3 gives -a - b, h = 4 gives a alone.
    const int h = hash & 15;
    const float g1 = h < 8 ? a : b;
    const float g2 = h < 4 ? b : (h == 12 || h == 14 ? a : 0.0f);
    return ((h & 1) ? -g1 : g1) + ((h & 2) ? -g2 : g2);
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    // Folding first makes truncation equal to floor, so the fractions are never negative.
    x = std::fabs(x);
    y = std::fabs(y);
    const float tx = std::trunc(x), ty = std::trunc(y);
    const int X = LowByte(tx), Y = LowByte(ty);
    const float xf = x - tx, yf = y - ty;
    const float u = Fade(std::min(xf, 1.0f)), v = Fade(std::min(yf, 1.0f));

    // In the corner names the first letter is the x side and the second the y side. The largest
    // index is 255 + 255 + 1 = 511, the last entry of P.
    const int AA = P[P[P[X] + Y]];
    const int BA = P[P[P[X + 1] + Y]];
    const int AB = P[P[P[X] + Y + 1]];
    const int BB = P[P[P[X + 1] + Y + 1]];

    // Each corner receives the offset measured from itself, hence the - 1.0f on the far sides. At
    // integer points the weights and the near offset are 0, so the result is 0.
    const float lower = Lerp(Grad(AA, xf, yf), Grad(BA, xf - 1.0f, yf), u);
    const float upper = Lerp(Grad(AB, xf, yf - 1.0f), Grad(BB, xf - 1.0f, yf - 1.0f), u);
    return Lerp(lower, upper, v);
}

float PerlinNoise::NoiseNormalized(float x, float y)
{
    // Noise of -0.69 maps to 0, 0 to about 0.465 and 0.793 to 1. Nothing is clamped here.
    return (Noise(x, y) + 0.69f) / 1.483f;
}
