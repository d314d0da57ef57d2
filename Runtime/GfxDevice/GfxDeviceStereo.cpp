// The base device's stereo operations: all of them forward to the stereo-support block.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

void GfxDevice::UpdateStereoMatrices(int32_t eye)
{
    m_StereoSupport.UpdateMatrices(eye, false);
}

// Writes the matrix twice, as the block's local copy and as its buffer copy, so the two agree
// after a set. The kind is passed on unchecked; the view-projection kind (3) is for reading only.
void GfxDevice::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    m_StereoSupport.SetLocalMatrix(eye, kind, matrix);
    m_StereoSupport.SetBufferMatrix(eye, kind, matrix);
}

Matrix4x4f GfxDevice::GetStereoMatrix(int32_t eye, int32_t kind)
{
    // Starting from identity keeps the result defined even if the block writes nothing for this
    // kind.
    Matrix4x4f matrix = Matrix4x4f::identity;
    m_StereoSupport.GetMatrix(eye, kind, matrix);
    return matrix;
}

void GfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect)
{
    m_StereoSupport.SetEyeViewport(eye, rect, false);
}

void GfxDevice::SetStereoScissorRects(const RectInt& left, const RectInt& right)
{
    m_StereoSupport.SetScissorRects(left, right);
}

void GfxDevice::PushStereoMatrices()
{
    m_StereoSupport.Push();
}

void GfxDevice::PopStereoMatrices()
{
    m_StereoSupport.Pop();
}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    // Compares with the value in the built-in shader parameters, so asking again for the current
    // mode never reaches the block.
    if (m_BuiltinParamValues.singlePassStereo == mode)
        return;
    m_StereoSupport.SetMode(mode);
}
