/*
 * Evaluates one quaternion formula for all six rotation orders, the order choosing only the signs.
 * The table is read by EulerToQuaternion and exposed through GetEulerOrderTable.
 */
#include "Modules/Animation/kestrane/math/Euler.h"

#include "Modules/Animation/kestrane/math/FastTrig.h"

namespace kestrane
{
namespace
{
// Constant-initialised, so it is filled before any start-up code can ask.
const EulerOrderTable kEulerOrders = {
    {float4(1, 1, 1, 1), float4(1, 1, 1, 1), float4(1, -1, 1, 1), float4(1, 1, 1, 1), float4(1, -1, 1, 1),
     float4(1, -1, 1, 1)},
    {float4(-1, 1, -1, 1), float4(1, 1, -1, -1), float4(-1, 1, 1, 1), float4(-1, 1, 1, -1), float4(1, 1, -1, 1),
     float4(1, 1, 1, -1)},
};
} // namespace

const EulerOrderTable& GetEulerOrderTable()
{
    return kEulerOrders;
}

namespace math
{
float4 EulerToQuaternion(__m128 radians, int32_t order)
{
    const uint32_t row = order >= 0 && (uint32_t)order < kEulerOrderCount ? (uint32_t)order : 0;
    const __m128 half = _mm_mul_ps(radians, _mm_set1_ps(0.5f));
    float4 c, s;
    Store(FastCos(half), c);
    Store(FastSin(half), s);
    // For order 0 and 90 degrees about z, the half-angle sine and cosine of z are 0.7071, t1 is
    // (0, 0, 0.7071, 0.7071) and t2 is zero, which gives that same quaternion. The angles' fourth
    // lane is not used.
    const float4 t1(s.x * c.y * c.z, s.x * c.y * s.z, c.x * c.y * s.z, c.x * c.y * c.z);
    const float4 t2(c.x * s.y * s.z, c.x * s.y * c.z, s.x * s.y * c.z, s.x * s.y * s.z);
    const float4& u = kEulerOrders.u[row];
    const float4& v = kEulerOrders.v[row];
    return float4(u.x * t1.x + v.x * t2.x, u.y * t1.y + v.y * t2.y, u.z * t1.z + v.z * t2.z, u.w * t1.w + v.w * t2.w);
}
} // namespace math
} // namespace kestrane
