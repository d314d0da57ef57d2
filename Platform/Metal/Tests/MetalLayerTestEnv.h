#pragma once
// What the layer's tests draw with: a device of the test's facts, a library of one vertex, fragment and kernel
// function, pipelines and passes over it, and the buffers a plain draw reads.

#include "Tests/Support/MetalTestDevice.h"

#include <gtest/gtest.h>

// The vertex function reads a float4 position (attribute 0, layout 0) and 80 bytes of uniforms at buffer 1; the
// fragment function 16 bytes at buffer 0 and a texture at 0; the kernel writes a float array at buffer 0.
constexpr const char* kMetalLayerTestSource = R"(
#include <metal_stdlib>
using namespace metal;

struct VertexIn
{
    float4 position [[attribute(0)]];
};
struct Uniforms
{
    float4x4 objectToClip;
    float4 tint;
};

vertex float4 testVertex(VertexIn in [[stage_in]], constant Uniforms& uniforms [[buffer(1)]])
{
    return uniforms.objectToClip * in.position;
}

fragment half4 testFragment(constant float4& color [[buffer(0)]], texture2d<half> image [[texture(0)]])
{
    return half4(color);
}

kernel void testKernel(device float* values [[buffer(0)]], uint index [[thread_position_in_grid]])
{
    values[index] = 1.0;
}
)";

constexpr NSUInteger kTestUniformBytes = 80;

// The test source compiled on the device: one reference.
inline MTLLibrary* NewMetalLayerTestLibrary(MTLDevice* device)
{
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(kMetalLayerTestSource, nullptr, &error);
    EXPECT_NE(nullptr, library) << (error != nullptr ? error->localizedDescription() : std::string());
    return library;
}

// The pipeline of the test vertex and fragment functions; autoreleased.
inline MTLRenderPipelineState* MakeMetalLayerTestPipeline(MTLDevice* device, MTLLibrary* library, MTLPixelFormat color,
                                                          NSUInteger samples = 1, bool vertexDescriptor = true,
                                                          MTLPixelFormat depth = MTLPixelFormatInvalid)
{
    MTLRenderPipelineDescriptor* descriptor = Autorelease(MTLRenderPipelineDescriptor::Allocate());
    descriptor->setVertexFunction(Autorelease(library->newFunctionWithName("testVertex")));
    descriptor->setFragmentFunction(Autorelease(library->newFunctionWithName("testFragment")));
    descriptor->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(color);
    descriptor->setDepthAttachmentPixelFormat(depth);
    descriptor->setSampleCount(samples);
    MTLVertexDescriptor* layout = MTLVertexDescriptor::vertexDescriptor();
    layout->attributes()->objectAtIndexedSubscript(0)->setFormat(MTLVertexFormatFloat4);
    layout->layouts()->objectAtIndexedSubscript(0)->setStride(16);
    if (vertexDescriptor)
        descriptor->setVertexDescriptor(layout);
    NSError* error = nullptr;
    MTLRenderPipelineState* state = device->newRenderPipelineStateWithDescriptor(descriptor, &error);
    EXPECT_NE(nullptr, state) << (error != nullptr ? error->localizedDescription() : std::string());
    return Autorelease(state);
}

class MetalLayerEnv : public MetalTestDevice
{
public:
    explicit MetalLayerEnv(const MTLDeviceFacts& facts = MTLDeviceFacts()) : MetalTestDevice(facts)
    {
        m_Library = StrongRef<MTLLibrary>::Adopt(NewMetalLayerTestLibrary(device()));
        const float vertices[12] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
        m_Vertices = MakeBuffer(vertices, sizeof(vertices));
        m_Uniforms = MakeBuffer(nullptr, 4096);
    }

    MTLFunction* Function(const char* name) const { return Autorelease(m_Library->newFunctionWithName(name)); }
    MTLBuffer* Vertices() const { return m_Vertices; }
    // 4 KiB of uniforms; each draw reads 80 bytes at the offset it binds.
    MTLBuffer* Uniforms() const { return m_Uniforms; }

    // Autoreleased.
    MTLRenderPipelineState* Pipeline(MTLPixelFormat color, NSUInteger samples = 1, bool vertexDescriptor = true,
                                     MTLPixelFormat depth = MTLPixelFormatInvalid) const
    {
        return MakeMetalLayerTestPipeline(device(), m_Library.get(), color, samples, vertexDescriptor, depth);
    }

    MTLComputePipelineState* ComputePipeline() const
    {
        return Autorelease(device()->newComputePipelineStateWithFunction(Function("testKernel"), nullptr));
    }

    // One colour attachment; autoreleased.
    static MTLRenderPassDescriptor* Pass(MTLTexture* color, MTLLoadAction load = MTLLoadActionClear,
                                         MTLStoreAction store = MTLStoreActionStore)
    {
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachments()->objectAtIndexedSubscript(0);
        attachment->setTexture(color);
        attachment->setLoadAction(load);
        attachment->setStoreAction(store);
        attachment->setClearColor(MTLClearColorMake(0.25, 0.5, 0.75, 1.0));
        return pass;
    }

    MTLTexture* Target(MTLPixelFormat format = MTLPixelFormatRGBA8Unorm, NSUInteger width = 4, NSUInteger height = 4)
    {
        return MakeTexture(format, width, height, MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
    }

    // A render encoder on a new command buffer with every binding the test pipeline reads, at uniform offset.
    MTLRenderCommandEncoder* BoundEncoder(MTLCommandBuffer* commandBuffer, MTLTexture* target, NSUInteger offset = 0)
    {
        MTLRenderCommandEncoder* encoder = commandBuffer->renderCommandEncoderWithDescriptor(Pass(target));
        encoder->setRenderPipelineState(Pipeline(target->pixelFormat(), target->sampleCount()));
        encoder->setVertexBuffer(m_Vertices, 0, 0);
        encoder->setVertexBuffer(m_Uniforms, offset, 1);
        const float color[4] = {1, 0, 0, 1};
        encoder->setFragmentBytes(color, sizeof(color), 0);
        return encoder;
    }

private:
    StrongRef<MTLLibrary> m_Library;
    MTLBuffer* m_Vertices = nullptr;
    MTLBuffer* m_Uniforms = nullptr;
};
