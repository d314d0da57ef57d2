#pragma once
// The scale class of a world matrix, as draws hand it to the device with the matrix.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// From the lengths of the matrix's basis: 0 unscaled, 1 uniform, 2 non-uniform (lengths equal within the
// tolerance); bit 2 added for an odd number of negative scales.
uint32_t ComputeTransformType(const Matrix4x4f& matrix, float tolerance = 0.00001f);
