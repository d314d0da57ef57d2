// Single-pass stereo on OpenGL ES: per-eye constant buffers are eye copies in the constant-buffer list, and
// every draw funnels through the single-draw operation.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

// Forwards stereo calls to the device: viewport and scissor rectangles go to the current frame
// buffer, constant-buffer work to the device's buffer list, and draws to its single-pass draw.
// CreateConstantBuffer fills a slot, and the Upload methods then write to the buffer by that slot.
// SetStereoConstantBuffers links the left, right and combined buffers by key, and SetStereoEye
// applies the list for one eye.
void SinglePassStereoGLES::SetViewport(const RectInt& rect)
{
    // With no current frame buffer the rectangle is dropped, not kept for a later one.
    if (FrameBufferGLES* frameBuffer = m_Device.GetCurrentFrameBuffer())
    {
        const int32_t values[4] = {rect.x, rect.y, rect.width, rect.height};
        frameBuffer->SetViewport(values);
    }
}

void SinglePassStereoGLES::EnableScissor()
{
    m_Device.m_ScissorEnabled = true;
}

void SinglePassStereoGLES::SetScissorRect(const RectInt& rect)
{
    if (FrameBufferGLES* frameBuffer = m_Device.GetCurrentFrameBuffer())
    {
        const int32_t values[4] = {rect.x, rect.y, rect.width, rect.height};
        frameBuffer->SetScissor(values);
    }
}

void SinglePassStereoGLES::SetStereoEye(int eye, bool changedOnly)
{
    m_Device.GetConstantBuffers().Apply(eye, changedOnly);
}

void SinglePassStereoGLES::CreateConstantBuffer(int slot, const StereoBufferKey& key, int size, const void* data)
{
    // Out-of-range slots are ignored, so m_Slots is only written at indices 0 to 3.
    if (slot < 0 || slot >= 4)
        return;
    m_Slots[slot] = m_Device.GetConstantBuffers().FindOrAdd(
        ConstantBufferListGLES::MakeKey(uint32_t(size), uint32_t(key.name.index)), data, uint64_t(size));
}

void SinglePassStereoGLES::UploadBuffer(int slot, const void* data)
{
    m_Device.GetConstantBuffers().Write(GetSlotIndex(slot), 0, data, 1088);
}

void SinglePassStereoGLES::UploadMatrix(int slot, int offset, const Matrix4x4f& matrix)
{
    // 64 bytes are the matrix's 16 floats; the offset is in bytes.
    m_Device.GetConstantBuffers().Write(GetSlotIndex(slot), uint64_t(offset), matrix.GetPtr(), 64);
}

void SinglePassStereoGLES::UploadVector(int slot, int offset, const float* vector)
{
    m_Device.GetConstantBuffers().Write(GetSlotIndex(slot), uint64_t(offset), vector, 16);
}

void SinglePassStereoGLES::DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances)
{
    m_Device.DrawRangesSinglePass(arguments, doubleInstances);
}

void GfxDeviceGLES::SetStereoConstantBuffers(const char* leftName, const char* rightName, const char* combinedName,
                                             uint32_t size)
{
    // Size and name together form the key, as in CreateConstantBuffer, so the same name with
    // another size is a different buffer.
    const auto key = [size](const char* name)
    { return ConstantBufferListGLES::MakeKey(size, uint32_t(GetPropertyID(name))); };
    m_ConstantBuffers.LinkAlternates(key(leftName), key(rightName), key(combinedName));
}
