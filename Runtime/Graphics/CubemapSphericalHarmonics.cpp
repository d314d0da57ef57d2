/*
 * Turns one cube-map face into nine harmonic coefficients per colour channel by a weighted sum
 * over its texels. Each texel's direction goes through FaceBasis, its colour is multiplied in, and
 * the total is scaled so that the face counts for one sixth of the sphere. The result is added to
 * sh, so a caller clears sh first and may then pass the six faces in any order.
 */
#include "Runtime/Graphics/CubemapSphericalHarmonics.h"

#include "Runtime/Math/Color.h"

#include <cmath>
#include <cstring>

namespace
{
// d must have unit length: terms such as z squared minus 1/3 hold on the unit sphere only.
void FaceBasis(const Vector3f& d, float basis[SphericalHarmonicsL2::kCoefficients])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.4886025f * d.y;
    basis[2] = 0.4886025f * d.z;
    basis[3] = -0.4886025f * d.x;
    basis[4] = 1.0925485f * d.x * d.y;
    basis[5] = -1.0925485f * d.y * d.z;
    basis[6] = 0.9461747f * (d.z * d.z - 1.0f / 3.0f);
    basis[7] = -1.0925485f * d.x * d.z;
    basis[8] = 0.5462742f * (d.x * d.x - d.y * d.y);
}

// Folds the clamped-cosine convolution and the shader's normalisation into one factor per coefficient.
const float kFacePostScale[SphericalHarmonicsL2::kCoefficients] = {0.2820948f,   -0.32573497f, 0.32573497f,
                                                                   -0.32573497f, 0.2731371f,   -0.2731371f,
                                                                   0.07884789f,  -0.2731371f,  0.13656855f};
} // namespace

void AddCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& u, const Vector3f& v,
                        const Vector3f& c, bool convertFromSRGB)
{
    // A size of 0 has to stop here, because step and first divide by it.
    if ((face.format != kCubemapFaceBytesARGB && face.format != kCubemapFaceFloatsARGB) || face.size <= 0 ||
        face.texels == nullptr)
        return;
    const int n = face.size;
    float accumulator[SphericalHarmonicsL2::kChannels][SphericalHarmonicsL2::kCoefficients] = {};
    float weightSum = 0.0f;
    const float step = 2.0f / float(n);
    // Samples sit at texel centres on a face running from -1 to 1: with n = 4 they are -0.75,
    // -0.25, 0.25 and 0.75.
    const float first = 1.0f / float(n) - 1.0f;
    for (int row = 0; row < n; ++row)
    {
        const uint8_t* rowBytes = static_cast<const uint8_t*>(face.texels) + size_t(row) * size_t(face.rowPitch);
        const float tv = first + float(row) * step;
        for (int column = 0; column < n; ++column)
        {
            const float tu = first + float(column) * step;
            const Vector3f d = Normalize(c + u * tu + v * tv);
            const float lengthSquared = 1.0f + tu * tu + tv * tv;
            // The solid angle of a texel shrinks away from the centre: the weight is 4 in the
            // middle and nears 0.77 in a corner. The formula needs u, v and c to be perpendicular
            // unit vectors.
            const float weight = 4.0f / (lengthSquared * std::sqrt(lengthSquared));
            float color[3];
            if (face.format == kCubemapFaceBytesARGB)
            {
                const uint8_t* texel = rowBytes + size_t(column) * 4;
                for (int k = 0; k < 3; ++k)
                    color[k] = float(texel[1 + k]) / 255.0f;
            }
            else
            {
                float texel[4];
                std::memcpy(texel, rowBytes + size_t(column) * sizeof(texel), sizeof(texel));
                for (int k = 0; k < 3; ++k)
                    color[k] = texel[1 + k];
            }
            // sRGB values are not proportional to light, so they become linear before they are
            // summed.
            if (convertFromSRGB)
                for (float& channel : color)
                    channel = GammaToLinearSpace(channel);
            float basis[SphericalHarmonicsL2::kCoefficients];
            FaceBasis(d, basis);
            for (int channel = 0; channel < SphericalHarmonicsL2::kChannels; ++channel)
                for (int k = 0; k < SphericalHarmonicsL2::kCoefficients; ++k)
                    accumulator[channel][k] += weight * color[channel] * basis[k];
            weightSum += weight;
        }
    }
    // Dividing by weightSum removes the dependence on resolution. A white face adds 0.2820948
    // squared times 4 pi / 6, which is 1/6, to coefficient 0 of a channel, so six white faces give
    // 1.
    const float scale = (12.566371f / weightSum) / 6.0f;
    for (int channel = 0; channel < SphericalHarmonicsL2::kChannels; ++channel)
        for (int k = 0; k < SphericalHarmonicsL2::kCoefficients; ++k)
            sh.Get(channel, k) += accumulator[channel][k] * kFacePostScale[k] * scale;
}
