#pragma once
// The compute shader asset: compiled kernels of one variant per target renderer and level. Once loaded it
// picks the variant of the active device, makes one GPU program per kernel and one device constant buffer per
// layout, and keeps each kernel's bindings in fixed tables. Parameters, textures and buffers are set by name;
// whatever nobody set is taken from a pass context's sheet (the global one by default) at every dispatch.
// Main thread only.
//
//   ComputeShader* shader = ...;                       // loaded, awoken
//   const int32_t kernel = shader->FindKernel(GetPropertyID("CSMain"));
//   shader->SetBuffer(kernel, GetPropertyID("Result"), buffer.GetID());
//   shader->Dispatch(kernel, 8, 1, 1);

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Shaders/ComputeShaderVariant.h"

#include <cstdint>
#include <map>

class GfxBuffer;
class ShaderPassContext;

// The limits of one kernel's tables and of a variant's constant buffers.
enum : int32_t
{
    kMaxComputeConstantBuffers = 16,
    kMaxComputeTextures = 64,
    kMaxComputeSamplers = 32,
    kMaxComputeBuffers = 32,
    kMaxComputeRandomWrites = 8,
};
// Bit 31 of a random-write bind point: a texture is bound there (clear: a buffer).
constexpr uint32_t kComputeBindTextureBit = 0x80000000u;

// What a kernel binds besides its constant buffers; handed to the device's UpdateComputeResources.
struct ComputeKernelBindings
{
    int32_t textureCount = 0;
    int32_t textureBindPoints[kMaxComputeTextures];
    int32_t samplerBindPoints[kMaxComputeTextures];
    TextureID textureIDs[kMaxComputeTextures];
    int32_t textureDimensions[kMaxComputeTextures];
    int32_t builtinSamplerCount = 0;
    ComputeShaderBuiltinSampler builtinSamplers[kMaxComputeSamplers];
    int32_t bufferCount = 0;
    int32_t bufferBindPoints[kMaxComputeBuffers];
    int64_t bufferWords[kMaxComputeBuffers];
    // Compute-buffer ids; 0 = not set.
    uint32_t buffers[kMaxComputeBuffers];
    int32_t randomWriteCount = 0;
    uint32_t randomWriteBindPoints[kMaxComputeRandomWrites];
    int64_t randomWriteWords[kMaxComputeRandomWrites];
    uint32_t randomWriteBuffers[kMaxComputeRandomWrites];
    TextureID randomWriteTextures[kMaxComputeRandomWrites];
    int32_t randomWriteDimensions[kMaxComputeRandomWrites];
    uint8_t randomWriteMips[kMaxComputeRandomWrites];
};

struct ComputeKernelRecord
{
    void* program = nullptr;
    int32_t constantBufferBindPoints[kMaxComputeConstantBuffers];
    ComputeKernelBindings bindings;
    dynamic_array<ComputeLooseUniform> looseUniforms{kMemShader};

    ComputeKernelRecord();
};

class ComputeShader : public NamedObject
{
    ZORVA_DECLARE_OBJECT(ComputeShader, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Renderer value that stands for the active device.
    static constexpr int32_t kActiveRenderer = 24;

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void PrepareDestroy() override;
    // Releases what the shader had on the device and builds it again for the active variant.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    ComputeShaderVariant& GetActiveVariant(int32_t renderer = kActiveRenderer, int32_t level = 0);
    dynamic_array<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    int32_t GetKernelCount() const { return m_KernelCount; }
    const ComputeKernelRecord* GetKernelRecord(int32_t kernel) const
    {
        return kernel >= 0 && kernel < m_KernelCount ? &m_Kernels[kernel] : nullptr;
    }

    int32_t FindKernel(int32_t name);
    bool HasKernel(int32_t name);

    // A constant-buffer parameter (or loose uniform) by name; fromSheet converts integers and keeps the name
    // among the unset ones.
    bool SetValue(int32_t name, uint32_t size, const void* data, bool fromSheet = false);
    bool SetFloat(int32_t name, float value) { return SetValue(name, 4, &value); }
    bool SetTexture(int32_t kernel, int32_t name, TextureID texture, int32_t dimension, int32_t mipLevel,
                    bool fromSheet = false, bool asRandomWriteNotAllowed = false);
    bool SetBuffer(int32_t kernel, int32_t name, uint32_t buffer, bool fromSheet = false);

    // Null context: the global one.
    bool Dispatch(int32_t kernel, int32_t x, int32_t y, int32_t z, ShaderPassContext* context = nullptr);
    bool DispatchIndirect(int32_t kernel, GfxBuffer* arguments, uint32_t offset, ShaderPassContext* context = nullptr);
    bool PrepareKernel(int32_t kernel, ShaderPassContext* context = nullptr);
    bool ValidateKernel(int32_t kernel);

    void CreateGPUData();
    void ReleaseGPUData();
    void FreeRuntimeTables();

    // The values and layout of the constant buffers (for tests and the device).
    const dynamic_array<uint8_t>& GetConstantBufferData() const { return m_ConstantBufferData; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    uint32_t GetConstantBufferOffset(int32_t index) const { return m_ConstantBufferOffsets[index]; }
    void* GetConstantBufferHandle(int32_t index) const { return m_ConstantBufferHandles[index]; }
    int32_t GetConstantBufferCount() const { return m_ConstantBufferCount; }
    bool IsParameterUnset(int32_t name) const { return m_UnsetParameters.count(name) != 0; }

private:
    struct UnsetParameter
    {
        // 0 float, 1 vector, 2 matrix.
        int32_t kind;
        int32_t arraySize;
        int32_t constantBuffer;
    };
    typedef std::map<int32_t, int32_t> UnsetResourceMap;

    void FillFromContext(int32_t kernel, ShaderPassContext& context, uint32_t replacedBuffers);
    void ClearDirtyBitsOfKernel(int32_t kernel);
    void LogKernelProblem(int32_t kernel, const char* format, int32_t name, int32_t expected = 0, int32_t got = 0);

    dynamic_array<ComputeShaderVariant> m_Variants{kMemShader};
    dynamic_array<ComputeKernelRecord> m_Kernels{kMemShader};
    int32_t m_KernelCount = 0;
    // Index of the variant the runtime tables were made for; -1 none.
    int32_t m_ActiveVariant = -1;
    dynamic_array<uint8_t> m_ConstantBufferData{kMemShader};
    uint32_t m_DirtyMask = 0;
    int32_t m_ConstantBufferCount = 0;
    uint32_t m_ConstantBufferOffsets[kMaxComputeConstantBuffers] = {};
    uint32_t m_ConstantBufferSizes[kMaxComputeConstantBuffers] = {};
    void* m_ConstantBufferHandles[kMaxComputeConstantBuffers] = {};
    std::map<int32_t, UnsetParameter> m_UnsetParameters;
    dynamic_array<UnsetResourceMap> m_UnsetResources{kMemShader};
};
