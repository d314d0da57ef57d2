#pragma once
// Low-frequency lighting (the ambient probe and light probes) as third-order real spherical
// harmonics: 27 floats, coefficients 0..8 of red, then of green, then of blue.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficients = 9;
    static constexpr int kChannels = 3;
    static constexpr int kShaderConstantCount = 7;

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbientLight(const Vector3f& color);
    // direction is expected to be a unit vector; color already includes the light's intensity.
    void AddDirectionalLight(const Vector3f& direction, const Vector3f& color);
    // The seven vectors shaders read, in the order of the built-in properties zorva_SHAr, zorva_SHAg,
    // zorva_SHAb, zorva_SHBr, zorva_SHBg, zorva_SHBb, zorva_SHC.
    void GetShaderConstants(Vector4f out[kShaderConstantCount]) const;

    float& Get(int channel, int coefficient) { return sh[channel * kCoefficients + coefficient]; }
    float Get(int channel, int coefficient) const { return sh[channel * kCoefficients + coefficient]; }

    // Serialized as "sh[ 0]" .. "sh[26]" (one-digit indices padded with a blank).
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static const char* GetCoefficientName(int index);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kCoefficients * kChannels; ++i)
            transfer.Transfer(sh[i], GetCoefficientName(i));
    }

    float sh[kCoefficients * kChannels];
};
