#pragma once
// The Metal device of our layer. Its facts (name, feature sets, sample counts, memory, threadgroup limit) are
// the ones in force when MTLCreateSystemDefaultDevice makes it; tests choose them. The device makes queues,
// resources, states, libraries and pipelines; it refuses (nil) a buffer, texture or heap past its memory.

#include "Metal/MTLTypes.h"
#include "Metal/NSObject.h"

#include <atomic>
#include <string>
#include <vector>

class MTLBuffer;
class MTLCommandQueue;
class MTLCompileOptions;
class MTLComputePipelineDescriptor;
class MTLComputePipelineReflection;
class MTLComputePipelineState;
class MTLDepthStencilDescriptor;
class MTLDepthStencilState;
class MTLFence;
class MTLFunction;
class MTLHeap;
class MTLHeapDescriptor;
class MTLLibrary;
class MTLRenderPipelineDescriptor;
class MTLRenderPipelineState;
class MTLSamplerDescriptor;
class MTLSamplerState;
class MTLTexture;
class MTLTextureDescriptor;

struct MTLDeviceFacts
{
    // False: there is no default device (MTLCreateSystemDefaultDevice answers nil).
    bool present = true;
    std::string name = "Zorva Metal Stand-in";
    // What supportsFeatureSet: answers yes to.
    std::vector<NSUInteger> featureSets = {0, 1, 2, 3, 4, 5, 6, 7};
    // What supportsTextureSampleCount: answers yes to.
    std::vector<NSUInteger> sampleCounts = {1, 2, 4};
    // Bytes of buffers, textures and heaps the device holds at most at once.
    uint64_t memory = 1ull << 31;
    NSUInteger maxTotalThreadsPerThreadgroup = 512;
};

// The facts the next device is made with; tests replace them and put the defaults back.
const MTLDeviceFacts& MTLGetDeviceFacts();
void MTLSetDeviceFacts(const MTLDeviceFacts& facts);
void MTLResetDeviceFacts();

class MTLDevice final : public NSObject
{
public:
    static const ObjCClass& Class();

    const std::string& name() const { return m_Facts.name; }
    bool supportsFeatureSet(NSUInteger featureSet) const;
    bool supportsTextureSampleCount(NSUInteger sampleCount) const;
    NSUInteger maxTotalThreadsPerThreadgroup() const { return m_Facts.maxTotalThreadsPerThreadgroup; }
    uint64_t recommendedMaxWorkingSetSize() const { return m_Facts.memory; }
    uint64_t currentAllocatedSize() const { return m_Allocated.load(std::memory_order_relaxed); }

    // Each new... message answers one reference or nil.
    MTLCommandQueue* newCommandQueue();
    MTLBuffer* newBufferWithLength(NSUInteger length, NSUInteger options);
    MTLBuffer* newBufferWithBytes(const void* bytes, NSUInteger length, NSUInteger options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);
    MTLLibrary* newLibraryWithSource(const std::string& source, const MTLCompileOptions* options, NSError** error);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                 NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithFunction(MTLFunction* function, NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor,
                                                                   NSUInteger options,
                                                                   MTLComputePipelineReflection** reflection,
                                                                   NSError** error);
    MTLFence* newFence();
    MTLHeap* newHeapWithDescriptor(const MTLHeapDescriptor* descriptor);
    // The room a resource takes in a heap, by the layer's rule (MTLHeap::BufferSizeAndAlign and
    // TextureSizeAndAlign); {0, 0} for a texture descriptor Metal refuses.
    MTLSizeAndAlign heapBufferSizeAndAlignWithLength(NSUInteger length, NSUInteger options) const;
    MTLSizeAndAlign heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor) const;

    // The layer's own accounting of what its resources hold: false (nothing taken) past the device's memory.
    bool TakeMemory(uint64_t bytes);
    void GiveBackMemory(uint64_t bytes);

private:
    friend MTLDevice* MTLMakeDevice(const MTLDeviceFacts& facts);
    explicit MTLDevice(const MTLDeviceFacts& facts);
    // The last device ends the layer's completion thread.
    ~MTLDevice() override;

    const MTLDeviceFacts m_Facts;
    std::atomic<uint64_t> m_Allocated{0};
};

// The default device (one reference to the caller), or nil when the facts say there is none. Exported by
// name, so that the shell finds it with dlsym in the process's own symbols.
extern "C" MTLDevice* MTLCreateSystemDefaultDevice();
