/*
 * Accumulates lighting as nine second-order spherical harmonics coefficients per colour channel
 * and packs the sum for a shader. Lights and other probes are added linearly, so their order
 * matters only for rounding, and a fresh sum has to start from SetZero. GetShaderConstants reads
 * the result without changing it and relies on the coefficient order that AddDirectionalLight
 * writes.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstring>

// index must be 0 to 26 and is not checked. The strings are static, so the caller must not free
// them.
const char* SphericalHarmonicsL2::GetCoefficientName(int index)
{
    static const char* const kNames[kCoefficients * kChannels] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    return kNames[index];
}

void SphericalHarmonicsL2::SetZero()
{
    std::memset(sh, 0, sizeof(sh));
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kCoefficients * kChannels; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kCoefficients * kChannels; ++i)
        sh[i] += other.sh[i] * weight;
}

// Only the constant term changes, as ambient light is equal from all directions.
void SphericalHarmonicsL2::AddAmbientLight(const Vector3f& color)
{
    for (int c = 0; c < kChannels; ++c)
        Get(c, 0) += color[c];
}

// direction must have unit length, since the basis polynomials assume it. For direction (0, 0, 1)
// and colour 1, coefficients 0, 2 and 6 grow by about 0.235, 0.471 and 0.147.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const Vector3f& color)
{
    const float x = direction.x, y = direction.y, z = direction.z;
    // Basis functions of the direction.
    const float basis[kCoefficients] = {
        0.2820948f,
        0.48860252f * y,
        0.48860252f * z,
        0.48860252f * x,
        1.0925485f * x * y,
        1.0925485f * y * z,
        0.9461747f * (z * z - 1.0f / 3.0f),
        1.0925485f * x * z,
        0.54627424f * (x * x - y * y),
    };
    // The clamped-cosine convolution and the shader's normalisation folded into one constant per band.
    const float convolution[kCoefficients] = {0.2820948f,  0.32573497f, 0.32573497f, 0.32573497f, 0.27313709f,
                                              0.27313709f, 0.07884789f, 0.27313709f, 0.13656855f};
    // 16 pi / 17 windows the truncated series against ringing.
    const float window = 2.956793f;
    for (int c = 0; c < kChannels; ++c)
    {
        for (int k = 0; k < kCoefficients; ++k)
            Get(c, k) += color[c] * window * basis[k] * convolution[k];
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kShaderConstantCount]) const
{
    for (int c = 0; c < kChannels; ++c)
    {
        // Coefficients 1, 2, 3 belong to y, z, x, hence the reordering to x, y, z. Coefficient 6
        // scales 3z² - 1: its -1 part joins the constant term here, and its 3z² part goes into the
        // next vector.
        out[c] = Vector4f(Get(c, 3), Get(c, 1), Get(c, 2), Get(c, 0) - Get(c, 6));
        out[3 + c] = Vector4f(Get(c, 4), Get(c, 5), 3.0f * Get(c, 6), Get(c, 7));
    }
    out[6] = Vector4f(Get(0, 8), Get(1, 8), Get(2, 8), 1.0f);
}
