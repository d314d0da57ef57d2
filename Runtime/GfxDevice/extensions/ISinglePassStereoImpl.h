#pragma once
// What the stereo block asks of a back end when a draw reaches both eyes in one pass. Slot 0 is the mono
// stereo-globals buffer, slot 1 the left/right one.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

// A stereo constant buffer: its shader property name (text and ID) and size.
struct StereoBufferKey
{
    const char* text;
    FastPropertyName name;
    int32_t size;
};

// The arguments of the device's DrawBuffers.
struct StereoDrawArguments
{
    GfxBuffer* indexBuffer;
    uint32_t indexSize;
    GfxBuffer* const* vertexBuffers;
    const uint32_t* strides;
    int32_t streamCount;
    const DrawRange* ranges;
    int32_t rangeCount;
    VertexDeclaration* declaration;
};

class ISinglePassStereoImpl
{
public:
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual void EnableScissor() = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    // Selects the eye's index buffer; unless indexOnly, also makes that eye's stereo globals current.
    virtual void SetStereoEye(int eye, bool indexOnly) = 0;
    // Creates the slot's buffer, or refreshes it when one with the same key exists.
    virtual void CreateConstantBuffer(int slot, const StereoBufferKey& key, int size, const void* data) = 0;
    // Replaces the slot's whole contents (1088 bytes).
    virtual void UploadBuffer(int slot, const void* data) = 0;
    virtual void UploadMatrix(int slot, int offset, const Matrix4x4f& matrix) = 0;
    virtual void UploadVector(int slot, int offset, const float* vector) = 0;
    virtual void DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances) = 0;

    bool UsesInstancedEyeIndices = false;

protected:
    ~ISinglePassStereoImpl() = default;
};

// Until a back end attaches its own, the block talks to this one, which does nothing.
class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void SetViewport(const RectInt&) override {}
    void EnableScissor() override {}
    void SetScissorRect(const RectInt&) override {}
    void SetStereoEye(int, bool) override {}
    void CreateConstantBuffer(int, const StereoBufferKey&, int, const void*) override {}
    void UploadBuffer(int, const void*) override {}
    void UploadMatrix(int, int, const Matrix4x4f&) override {}
    void UploadVector(int, int, const float*) override {}
    void DrawStereo(const StereoDrawArguments&, bool) override {}

    static DefaultGfxDeviceImpl& Get();
};
