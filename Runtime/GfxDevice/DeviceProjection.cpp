/*
 * Rewrites rows of a projection matrix in place, so applying it twice to the same matrix converts
 * twice.
 */
#include "Runtime/GfxDevice/DeviceProjection.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY)
{
    const bool reversed = GetGraphicsCaps().usesReverseZ;
    if (clipDepthMinusOneToOne)
    {
        if (reversed)
        {
            for (int column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Row 3 supplies w. With reversed depth, z = -w becomes 0.5w + 0.5w = w, depth 1, and z = w
    // becomes 0.
    const float k = reversed ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = k * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}
