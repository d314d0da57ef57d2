#pragma once
// Projection of one cube-map face, read back into a CPU image, onto third-order spherical harmonics: the
// ambient probe of a scene is the sum of its six faces.

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// The two texel layouts a face may have: four bytes alpha, red, green, blue, or four floats in that order.
enum CubemapFaceFormat : int32_t
{
    kCubemapFaceBytesARGB = 5,
    kCubemapFaceFloatsARGB = 6,
};

struct CubemapFaceImage
{
    int32_t format;
    // The face is size x size texels.
    int32_t size;
    int32_t rowPitch;
    const void* texels;
};

// Adds the face whose centre direction is c and whose tangent axes are u (columns) and v (rows) into sh.
// Faces of another format leave sh unchanged; with convertFromSRGB the colours are taken as sRGB.
void AddCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& u, const Vector3f& v,
                        const Vector3f& c, bool convertFromSRGB);
