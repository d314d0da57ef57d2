/*
 * Builds state objects that freeze their settings at creation: the sampler, depth-stencil and
 * render pipeline constructors copy the descriptor they get, so a caller may edit or reuse its own
 * afterwards. Each constructor hands its class record to NSObject, and that record is a
 * function-local static, built on the first Class() call and shared by all instances. Constructors
 * are private, so objects come from MTLDevice.
 */
#include "Metal/MTLState.h"

const ObjCClass& MTLSamplerState::Class()
{
    static const ObjCClass s_Class("MTLSamplerState", nullptr, {});
    return s_Class;
}

// The descriptor must not be null, since copy() is called on it unchecked.
MTLSamplerState::MTLSamplerState(MTLDevice* device, const MTLSamplerDescriptor* descriptor)
    : NSObject(Class()), m_Device(device), m_Descriptor(StrongRef<MTLSamplerDescriptor>::Adopt(descriptor->copy()))
{
}

const ObjCClass& MTLDepthStencilState::Class()
{
    static const ObjCClass s_Class("MTLDepthStencilState", nullptr, {});
    return s_Class;
}

MTLDepthStencilState::MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilDescriptor* descriptor)
    : NSObject(Class()), m_Device(device), m_Descriptor(StrongRef<MTLDepthStencilDescriptor>::Adopt(descriptor->copy()))
{
}

const ObjCClass& MTLRenderPipelineState::Class()
{
    static const ObjCClass s_Class("MTLRenderPipelineState", nullptr, {});
    return s_Class;
}

MTLRenderPipelineState::MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineDescriptor* descriptor)
    : NSObject(Class()), m_Device(device),
      m_Descriptor(StrongRef<MTLRenderPipelineDescriptor>::Adopt(descriptor->copy()))
{
}

MTLPixelFormat MTLRenderPipelineState::ColorFormat(NSUInteger index) const
{
    // A slot without an attachment gives null here, and the caller then sees MTLPixelFormatInvalid
    // (0) instead of a crash.
    const MTLRenderPipelineColorAttachmentDescriptor* attachment = m_Descriptor->colorAttachments()->Made(index);
    return attachment != nullptr ? attachment->pixelFormat() : MTLPixelFormatInvalid;
}

const ObjCClass& MTLComputePipelineState::Class()
{
    static const ObjCClass s_Class("MTLComputePipelineState", nullptr, {});
    return s_Class;
}

// A null stageInput is allowed and leaves m_StageInput empty, so StageInputDescriptor() can return
// null. The thread limit is read from the device once and kept.
MTLComputePipelineState::MTLComputePipelineState(MTLDevice* device, MTLFunction* function,
                                                 const MTLStageInputOutputDescriptor* stageInput)
    : NSObject(Class()), m_Device(device), m_Function(function),
      m_StageInput(
          StrongRef<MTLStageInputOutputDescriptor>::Adopt(stageInput != nullptr ? stageInput->copy() : nullptr)),
      m_MaxThreads(device->maxTotalThreadsPerThreadgroup())
{
}

const ObjCClass& MTLComputePipelineReflection::Class()
{
    static const ObjCClass s_Class("MTLComputePipelineReflection", nullptr, {});
    return s_Class;
}

MTLComputePipelineReflection::MTLComputePipelineReflection(std::vector<MTLArgumentDeclaration> arguments)
    : NSObject(Class()), m_Arguments(std::move(arguments))
{
}

const ObjCClass& MTLFence::Class()
{
    static const ObjCClass s_Class("MTLFence", nullptr, {"setLabel:"});
    return s_Class;
}

MTLFence::MTLFence(MTLDevice* device) : NSObject(Class()), m_Device(device) {}
