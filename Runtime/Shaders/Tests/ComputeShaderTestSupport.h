/*
 * Lets tests dispatch compute shaders without a GPU and look at what reached the device. A
 * ComputeDeviceScope makes a ComputeDevice current; shaders awoken while it lives get their
 * programs and constant buffers from it, and each dispatch leaves its data and bindings in the
 * device's sent fields. Small builders assemble the stored form of a variant, and
 * MakeComputeShader turns that into an awoken shader. The scope has to exist before a shader is
 * made, and the shaders have to be destroyed before it ends.
 */
#pragma once
// Compute shaders on a recording device for tests: a device that makes programs and constant buffers and keeps
// what a dispatch sends, and shaders built from variants in code.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstring>
#include <vector>

namespace computetest
{
// Programs are made unless the code starts with '!'; constant buffers get ids 100, 101, ...; what a dispatch
// sends is kept.
class ComputeDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    void* CreateComputeProgram(const uint8_t* data, size_t size) override
    {
        // Each override calls the base first, so that the call is still recorded and can be
        // counted.
        RecordingGfxDevice::CreateComputeProgram(data, size);
        // A null program is how a test gets an invalid kernel. The size comes first so that empty
        // code is not read.
        if (size == 0 || data[0] == '!')
            return nullptr;
        // The address only serves as a non-null handle. The fifth program gets the first one's
        // address again (4 % 4 = 0).
        return &programs[size_t(made++) % 4];
    }
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, void** out) override
    {
        RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, out);
        // Written after the base call so that these ids stand. They are numbers and not memory, so
        // they must not be dereferenced, and they restart at 100 on each call.
        for (int32_t i = 0; i < count; ++i)
            out[i] = reinterpret_cast<void*>(uintptr_t(100 + i));
    }
    void SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings, int32_t dirty,
                                    uint32_t size, const void* data) override
    {
        RecordingGfxDevice::SetComputeResourceBindings(count, bindings, dirty, size, data);
        // Copied, since the caller's arrays need not outlive the call; each dispatch replaces what
        // the last one left.
        sentBuffers.assign(bindings, bindings + count);
        sentDirty = uint32_t(dirty);
        sentData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        RecordingGfxDevice::CreateBuffer(desc);
        // A real buffer object, because ComputeBuffer's size and description are read back from
        // it. It lives until DeleteBuffer.
        return new GfxBuffer(desc);
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        RecordingGfxDevice::DeleteBuffer(buffer);
        delete buffer;
    }
    void UpdateComputeResources(const void* resources) override
    {
        RecordingGfxDevice::UpdateComputeResources(resources);
        // The untyped pointer has to be a ComputeKernelBindings; the cast cannot check that.
        sentResources = *static_cast<const ComputeKernelBindings*>(resources);
    }

    int made = 0;
    int programs[4] = {};
    std::vector<GfxComputeResourceBinding> sentBuffers;
    uint32_t sentDirty = 0;
    std::vector<uint8_t> sentData;
    ComputeKernelBindings sentResources;
};

// The device made the engine's current one, with compute shaders in its capabilities and a global pass context,
// while the scope lives; what was there before comes back.
class ComputeDeviceScope
{
public:
    // The initialisers read the old state before the body changes it. The context is created, and
    // later destroyed, only when none existed.
    explicit ComputeDeviceScope(GfxDevice& device)
        : m_PreviousReal(GetUncheckedRealGfxDevice()), m_PreviousDevice(GetUncheckedGfxDevice()),
          m_OwnContext(GetGlobalPassContextPtr() == nullptr), m_SavedCaps(GetGraphicsCaps().shaderCaps)
    {
        SetRealGfxDevice(&device);
        SetGfxDevice(&device);
        if (m_OwnContext)
            CreateGlobalPassContext();
        GetGraphicsCaps().shaderCaps |= kShaderRequireCompute;
    }
    // The context goes while the test device is still current. Restoring the saved capabilities
    // whole also undoes a test that cleared the compute bit.
    ~ComputeDeviceScope()
    {
        GetGraphicsCaps().shaderCaps = m_SavedCaps;
        if (m_OwnContext)
            DestroyGlobalPassContext();
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
    }
    // A copy would restore the devices and destroy the context a second time.
    ComputeDeviceScope(const ComputeDeviceScope&) = delete;
    ComputeDeviceScope& operator=(const ComputeDeviceScope&) = delete;

private:
    GfxDevice* m_PreviousReal;
    GfxDevice* m_PreviousDevice;
    bool m_OwnContext;
    uint32_t m_SavedCaps;
};

using shadertest::ID;

// The shader is not awoken yet; the caller fills its variants first and later deletes it.
inline ComputeShader* NewComputeShader()
{
    return static_cast<ComputeShader*>(Object::Produce(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(),
                                                       kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// A dimension of -1 marks a constant buffer or plain buffer; textures pass theirs, such as 2.
inline ComputeShaderResource Resource(const char* name, int32_t bindPoint, int32_t dimension = -1)
{
    ComputeShaderResource r;
    r.name = ID(name);
    r.bindPoint = bindPoint;
    r.texDimension = dimension;
    return r;
}

// Type 0 is float and 1 integer, the offset is in bytes, and an array size of 0 means a single
// value.
inline ComputeShaderParam Param(const char* name, int32_t type, int32_t offset, int32_t arraySize, int32_t rows,
                                int32_t cols)
{
    ComputeShaderParam p;
    p.name = ID(name);
    p.type = type;
    p.offset = offset;
    p.arraySize = arraySize;
    p.rowCount = rows;
    p.colCount = cols;
    return p;
}

// Copying the bytes avoids a misaligned read. The offset is not checked, so four bytes must follow
// it.
inline float FloatAt(const std::vector<uint8_t>& data, size_t offset)
{
    float value = 0;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}

inline int32_t IntAt(const std::vector<uint8_t>& data, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}

inline ComputeShaderKernel Kernel(const char* name)
{
    ComputeShaderKernel kernel;
    kernel.name = ID(name);
    const char code[] = "void main() {}";
    // 14 characters, without the terminating zero.
    kernel.code.assign(reinterpret_cast<const uint8_t*>(code), reinterpret_cast<const uint8_t*>(code) + 14);
    return kernel;
}
// One kernel over one constant buffer "Params" of 80 bytes: _Speed, _Count (int), _Weights[4], _Other.
inline ComputeShaderVariant ParamsVariant()
{
    ComputeShaderVariant variant;
    ComputeShaderCB cb;
    cb.name = ID("Params");
    cb.byteSize = 96;
    cb.params.push_back(Param("_Speed", 0, 0, 0, 1, 1));
    cb.params.push_back(Param("_Count", 1, 4, 0, 1, 1));
    cb.params.push_back(Param("_Other", 0, 8, 0, 1, 1));
    // Each array element takes a 16-byte slot: 16, 32, 48 and 64, so the next parameter starts at
    // 80.
    cb.params.push_back(Param("_Weights", 0, 16, 4, 1, 1));
    // Four floats from 80 end at 96, the buffer's size.
    cb.params.push_back(Param("_Tint", 0, 80, 0, 1, 4));
    variant.constantBuffers.push_back(cb);
    ComputeShaderKernel kernel = Kernel("CSMain");
    // The bind point 3 differs from the buffer's index 0, so a test can tell which one was sent.
    kernel.cbs.push_back(Resource("Params", 3));
    variant.kernels.push_back(kernel);
    return variant;
}

// A shader of one variant for the recording device's renderer, awoken as after loading; the caller destroys it.
inline ComputeShader& MakeComputeShader(const ComputeShaderVariant& variant)
{
    ComputeShader* shader = NewComputeShader();
    shader->SetName("Test");
    shader->GetVariants().push_back(variant);
    // Set on the shader's own copy, and before awaking, which picks the variant for the device and
    // builds the kernel tables.
    shader->GetVariants().back().targetRenderer = 4;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return *shader;
}
} // namespace computetest
