#pragma once
// Euler angles to quaternions in the six rotation orders. Each order is a row of two sign vectors U and V with
// q = U * T1 + V * T2, where T1 and T2 are the products of the half-angle sines and cosines below; order 0
// applies x first, then y, then z: q = Rz * Ry * Rx.

#include "Modules/Animation/kestrane/math/float4.h"

#include <cstdint>

namespace kestrane
{
constexpr uint32_t kEulerOrderCount = 6;

struct EulerOrderTable
{
    float4 u[kEulerOrderCount];
    float4 v[kEulerOrderCount];
};
const EulerOrderTable& GetEulerOrderTable();

namespace math
{
// The rotation of the angles (radians, lanes x, y, z) in the given order row (rows outside the table read
// row 0), not normalised.
float4 EulerToQuaternion(__m128 radians, int32_t order);
} // namespace math
} // namespace kestrane
