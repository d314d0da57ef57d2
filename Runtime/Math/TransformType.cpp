/*
 * Classifies a matrix by the lengths of its first three columns and the sign of its determinant.
 */
#include "Runtime/Math/TransformType.h"

#include <cmath>

uint32_t ComputeTransformType(const Matrix4x4f& matrix, float tolerance)
{
    float lengths[3];
    for (int axis = 0; axis < 3; ++axis)
        lengths[axis] =
            std::sqrt(matrix.Get(0, axis) * matrix.Get(0, axis) + matrix.Get(1, axis) * matrix.Get(1, axis) +
                      matrix.Get(2, axis) * matrix.Get(2, axis));
    const bool uniform =
        std::fabs(lengths[0] - lengths[1]) < tolerance && std::fabs(lengths[0] - lengths[2]) < tolerance;
    uint32_t type = !uniform ? 2u : (std::fabs(lengths[0] - 1.0f) < tolerance ? 0u : 1u);
    // Lengths lose the sign, so only the determinant shows mirroring: scale (-1, 1, 1) gives 0 | 4
    // = 4.
    if (matrix.GetDeterminant() < 0.0f)
        type |= 4u;
    return type;
}
