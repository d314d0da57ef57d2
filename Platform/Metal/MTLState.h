#pragma once
// The immutable state objects of our layer. Each keeps a copy of the descriptor it was made from, which tests
// (and the draw checks) read; Metal exposes less of them.

#include "Metal/MTLDescriptors.h"

class MTLSamplerState final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    // The layer's own.
    const MTLSamplerDescriptor& Descriptor() const { return *m_Descriptor; }

private:
    friend class MTLDevice;
    MTLSamplerState(MTLDevice* device, const MTLSamplerDescriptor* descriptor);
    StrongRef<MTLDevice> m_Device;
    StrongRef<MTLSamplerDescriptor> m_Descriptor;
};

class MTLDepthStencilState final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    // The layer's own.
    const MTLDepthStencilDescriptor& Descriptor() const { return *m_Descriptor; }

private:
    friend class MTLDevice;
    MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilDescriptor* descriptor);
    StrongRef<MTLDevice> m_Device;
    StrongRef<MTLDepthStencilDescriptor> m_Descriptor;
};

class MTLRenderPipelineState final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    // The layer's own: what the pipeline was made with.
    const MTLRenderPipelineDescriptor& Descriptor() const { return *m_Descriptor; }
    MTLPixelFormat ColorFormat(NSUInteger index) const;

private:
    friend class MTLDevice;
    MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineDescriptor* descriptor);
    StrongRef<MTLDevice> m_Device;
    StrongRef<MTLRenderPipelineDescriptor> m_Descriptor;
};

class MTLComputePipelineState final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    NSUInteger maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    NSUInteger threadExecutionWidth() const { return 32; }
    // The layer's own.
    MTLFunction* Function() const { return m_Function.get(); }
    MTLStageInputOutputDescriptor* StageInputDescriptor() const { return m_StageInput.get(); }

private:
    friend class MTLDevice;
    MTLComputePipelineState(MTLDevice* device, MTLFunction* function, const MTLStageInputOutputDescriptor* stageInput);
    StrongRef<MTLDevice> m_Device;
    StrongRef<MTLFunction> m_Function;
    StrongRef<MTLStageInputOutputDescriptor> m_StageInput;
    NSUInteger m_MaxThreads;
};

// What newComputePipelineStateWithDescriptor:options:reflection:error: answers with reflection asked for.
class MTLComputePipelineReflection final : public NSObject
{
public:
    static const ObjCClass& Class();
    const std::vector<MTLArgumentDeclaration>& arguments() const { return m_Arguments; }

private:
    friend class MTLDevice;
    explicit MTLComputePipelineReflection(std::vector<MTLArgumentDeclaration> arguments);
    std::vector<MTLArgumentDeclaration> m_Arguments;
};

// Fences order encoders; the layer runs every command in order anyway, so they only record.
class MTLFence final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    MTL_LABEL_PROPERTY

private:
    friend class MTLDevice;
    explicit MTLFence(MTLDevice* device);
    StrongRef<MTLDevice> m_Device;
};
