/*
 * Turns an order known only at run time into a template argument: each case calls the instance for
 * its order, so both forms share one implementation. A new order needs a case here.
 */
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"

Vector4f QuaternionToEulerSimd(const Quaternionf& q, int order)
{
    switch (order)
    {
    case kOrderXYZ:
        return QuaternionToEulerSimd<kOrderXYZ>(q);
    case kOrderXZY:
        return QuaternionToEulerSimd<kOrderXZY>(q);
    case kOrderYZX:
        return QuaternionToEulerSimd<kOrderYZX>(q);
    case kOrderYXZ:
        return QuaternionToEulerSimd<kOrderYXZ>(q);
    case kOrderZXY:
        return QuaternionToEulerSimd<kOrderZXY>(q);
    case kOrderZYX:
        return QuaternionToEulerSimd<kOrderZYX>(q);
    default:
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}
