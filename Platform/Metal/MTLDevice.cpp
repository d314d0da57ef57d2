/*
 * Implements the device, the factory from which buffers, textures, states, libraries, pipelines,
 * queues and heaps are made. A device is built from a set of facts, held globally until a device
 * is created, which decide whether there is a device at all, what it supports and how much memory
 * it has. Creation methods record their message first, then check the arguments, and return a new
 * object or null. Pipeline and library creation also report a reason through the error argument
 * and clear it on success. Memory is charged against an atomic total, and a second atomic count
 * notices when the last device goes away. The end of the file builds the class objects and looks
 * them up by name.
 */
#include "Metal/MTLDevice.h"

#include "Metal/MTLCommandBuffer.h"
#include "Metal/MTLCommandEncoder.h"
#include "Metal/MTLFramework.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
std::mutex s_FactsMutex;
// Holds default facts until MTLSetDeviceFacts replaces them.
MTLDeviceFacts s_Facts;

// Always returns false, so a check can report and leave in one statement. A caller that passed no
// error pointer still gets the failure, just without the reason.
bool Fail(NSError** error, const std::string& domain, NSInteger code, const std::string& description)
{
    if (error != nullptr)
        *error = NSError::errorWithDomain(domain, code, description);
    return false;
}

// What Metal refuses when it builds a render pipeline.
bool CheckRenderPipeline(const MTLRenderPipelineDescriptor* descriptor, NSError** error)
{
    const std::string domain = "MTLRenderPipelineErrorDomain";
    if (descriptor == nullptr)
        return Fail(error, domain, 1, "No render pipeline descriptor");
    // The order of the checks matters: each pointer is tested before the next step reads through
    // it.
    const MTLFunction* vertex = descriptor->vertexFunction();
    if (vertex == nullptr)
        return Fail(error, domain, 1, "No vertex function");
    if (vertex->functionType() != MTLFunctionTypeVertex)
        return Fail(error, domain, 1, "Function " + vertex->name() + " is not a vertex function");
    // A missing fragment function is accepted; only one of the wrong type is refused.
    const MTLFunction* fragment = descriptor->fragmentFunction();
    if (fragment != nullptr && fragment->functionType() != MTLFunctionTypeFragment)
        return Fail(error, domain, 1, "Function " + fragment->name() + " is not a fragment function");
    // A vertex function without stage inputs fetches its own data, so it passes with no vertex
    // descriptor.
    const MTLFunctionDeclaration& declaration = vertex->Declaration();
    if (declaration.stageInputs.empty())
        return true;
    const MTLVertexDescriptor* vertexDescriptor = descriptor->vertexDescriptor();
    if (vertexDescriptor == nullptr)
        return Fail(error, domain, 1, "Vertex function has input attributes but no vertex descriptor was set");
    for (const MTLStageInputDeclaration& input : declaration.stageInputs)
    {
        // Made is used so that checking doesn't create elements. It also gives null for an index
        // beyond the array, which is then reported as missing.
        const MTLVertexAttributeDescriptor* attribute = vertexDescriptor->attributes()->Made(input.attributeIndex);
        // The format test catches a slot that was asked for but never filled in. If an input uv
        // uses attribute 3 and only 0 to 2 are set, the message names uv(3). Checking stops at the
        // first missing attribute.
        if (attribute == nullptr || attribute->format() == MTLVertexFormatInvalid)
            return Fail(error, domain, 1,
                        "Vertex attribute " + input.name + "(" + std::to_string(input.attributeIndex) +
                            ") is missing from the vertex descriptor");
    }
    return true;
}

// Shared by both ways of making a compute pipeline, so they refuse the same functions with the
// same messages.
bool CheckComputeFunction(const MTLFunction* function, NSError** error)
{
    if (function == nullptr)
        return Fail(error, "MTLComputePipelineErrorDomain", 1, "No compute function");
    if (function->functionType() != MTLFunctionTypeKernel)
        return Fail(error, "MTLComputePipelineErrorDomain", 1, "Function " + function->name() + " is not a kernel");
    return true;
}
} // namespace

const MTLDeviceFacts& MTLGetDeviceFacts()
{
    std::lock_guard<std::mutex> lock(s_FactsMutex);
    return s_Facts;
}

void MTLSetDeviceFacts(const MTLDeviceFacts& facts)
{
    std::lock_guard<std::mutex> lock(s_FactsMutex);
    s_Facts = facts;
}

void MTLResetDeviceFacts()
{
    // Goes through MTLSetDeviceFacts and must not take the lock itself, because std::mutex isn't
    // recursive.
    MTLSetDeviceFacts(MTLDeviceFacts());
}

const ObjCClass& MTLDevice::Class()
{
    // Built once, on the first call. The creation selectors are spelled exactly as in the Message
    // calls below, colons included.
    static const ObjCClass s_Class(
        "MTLDevice", nullptr,
        {"name", "supportsFeatureSet:", "supportsTextureSampleCount:", "maxThreadsPerThreadgroup",
         "recommendedMaxWorkingSetSize", "currentAllocatedSize", "newCommandQueue",
         "newBufferWithLength:options:", "newBufferWithBytes:length:options:", "newTextureWithDescriptor:",
         "newSamplerStateWithDescriptor:", "newDepthStencilStateWithDescriptor:", "newLibraryWithSource:options:error:",
         "newRenderPipelineStateWithDescriptor:error:", "newComputePipelineStateWithFunction:error:",
         "newComputePipelineStateWithDescriptor:options:reflection:error:", "newFence", "newHeapWithDescriptor:",
         "heapBufferSizeAndAlignWithLength:options:", "heapTextureSizeAndAlignWithDescriptor:"});
    return s_Class;
}

namespace
{
// Devices currently alive; the constructor and destructor keep it balanced.
std::atomic<int64_t> s_LiveDevices{0};
} // namespace

MTLDevice::MTLDevice(const MTLDeviceFacts& facts) : NSObject(Class()), m_Facts(facts)
{
    s_LiveDevices.fetch_add(1, std::memory_order_acq_rel);
}

MTLDevice::~MTLDevice()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last device.
    // With two devices, the first destructor sees 2 and the second sees 1. Even if both run at
    // once, only one of them makes the call.
    if (s_LiveDevices.fetch_sub(1, std::memory_order_acq_rel) == 1)
        MTLExecutionLastDeviceGone();
}

// Facts that say no device is present give null, which is how a machine without Metal appears to
// the caller.
MTLDevice* MTLMakeDevice(const MTLDeviceFacts& facts)
{
    return facts.present ? new MTLDevice(facts) : nullptr;
}

// C linkage keeps the plain function name. Each call makes a new device, which the caller owns.
extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    return MTLMakeDevice(MTLGetDeviceFacts());
}

// An empty list means that nothing is supported; the same holds for sample counts below.
bool MTLDevice::supportsFeatureSet(NSUInteger featureSet) const
{
    return std::find(m_Facts.featureSets.begin(), m_Facts.featureSets.end(), featureSet) != m_Facts.featureSets.end();
}

bool MTLDevice::supportsTextureSampleCount(NSUInteger sampleCount) const
{
    return std::find(m_Facts.sampleCounts.begin(), m_Facts.sampleCounts.end(), sampleCount) !=
           m_Facts.sampleCounts.end();
}

// Reserves bytes from the device's budget, or returns false and leaves the total as it was.
bool MTLDevice::TakeMemory(uint64_t bytes)
{
    // Relaxed ordering is enough, as the total only counts and publishes no other data.
    uint64_t allocated = m_Allocated.load(std::memory_order_relaxed);
    do
    {
        // Written as a subtraction because allocated + bytes could wrap round; the first test
        // keeps the subtraction from going below zero. With 100 bytes of memory and 70 taken, a
        // request for 40 fails as 70 > 60, while 30 passes and fills the budget exactly. When
        // another thread changes the total first, the exchange fails, reloads it, and this test
        // runs again.
        if (bytes > m_Facts.memory || allocated > m_Facts.memory - bytes)
            return false;
    } while (!m_Allocated.compare_exchange_weak(allocated, allocated + bytes, std::memory_order_relaxed));
    return true;
}

// Must be called with the amount of an earlier successful TakeMemory, and once for each; nothing
// here checks that.
void MTLDevice::GiveBackMemory(uint64_t bytes)
{
    m_Allocated.fetch_sub(bytes, std::memory_order_relaxed);
}

MTLCommandQueue* MTLDevice::newCommandQueue()
{
    Message("newCommandQueue");
    return new MTLCommandQueue(this);
}

MTLBuffer* MTLDevice::newBufferWithLength(NSUInteger length, NSUInteger options)
{
    Message("newBufferWithLength:options:", {length, options});
    return MTLBuffer::Make(this, length, options, nullptr);
}

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, NSUInteger length, NSUInteger options)
{
    Message("newBufferWithBytes:length:options:", {bytes, length, options});
    // Made like an ordinary buffer of that length and filled afterwards. The bytes are copied, so
    // the caller may free its own once this returns.
    MTLBuffer* buffer = MTLBuffer::Make(this, length, options, nullptr);
    // Make can fail, in which case null is returned. With null bytes the buffer is returned
    // without being filled.
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->Bytes(), bytes, length);
    return buffer;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    Message("newTextureWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    return MTLTexture::Make(this, descriptor, nullptr);
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor)
{
    Message("newSamplerStateWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    // A null descriptor gives null, with no error object to explain it.
    return descriptor != nullptr ? new MTLSamplerState(this, descriptor) : nullptr;
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor)
{
    Message("newDepthStencilStateWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    return descriptor != nullptr ? new MTLDepthStencilState(this, descriptor) : nullptr;
}

MTLLibrary* MTLDevice::newLibraryWithSource(const std::string& source, const MTLCompileOptions* options,
                                            NSError** error)
{
    // Only the first 64 characters of the source are recorded, which keeps long shader texts out
    // of the messages; a shorter source is recorded whole.
    Message("newLibraryWithSource:options:error:",
            {source.substr(0, 64), static_cast<const NSObject*>(options), static_cast<const void*>(error)});
    std::vector<MTLFunctionDeclaration> functions;
    std::string why;
    // Parsing fills the function declarations, or on failure the reason that becomes the error's
    // description.
    if (!MTLParseLibrarySource(source, functions, why))
    {
        // MTLLibraryErrorCompileFailure.
        Fail(error, "MTLLibraryErrorDomain", 3, why);
        return nullptr;
    }
    // Cleared on success, so an error left from an earlier call isn't taken for a new one.
    if (error != nullptr)
        *error = nullptr;
    return new MTLLibrary(this, std::move(functions), options);
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                        NSError** error)
{
    Message("newRenderPipelineStateWithDescriptor:error:",
            {static_cast<const NSObject*>(descriptor), static_cast<const void*>(error)});
    // The check has already filled in the error by the time null is returned.
    if (!CheckRenderPipeline(descriptor, error))
        return nullptr;
    if (error != nullptr)
        *error = nullptr;
    return new MTLRenderPipelineState(this, descriptor);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithFunction(MTLFunction* function, NSError** error)
{
    Message("newComputePipelineStateWithFunction:error:",
            {static_cast<const NSObject*>(function), static_cast<const void*>(error)});
    if (!CheckComputeFunction(function, error))
        return nullptr;
    if (error != nullptr)
        *error = nullptr;
    // This way of making a pipeline has no descriptor, hence no stage input description.
    return new MTLComputePipelineState(this, function, nullptr);
}

MTLComputePipelineState*
MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor, NSUInteger options,
                                                 MTLComputePipelineReflection** reflection, NSError** error)
{
    Message("newComputePipelineStateWithDescriptor:options:reflection:error:",
            {static_cast<const NSObject*>(descriptor), options, static_cast<const void*>(reflection),
             static_cast<const void*>(error)});
    // A null descriptor is turned into a null function, so the check below reports it as a missing
    // compute function.
    MTLFunction* function = descriptor != nullptr ? descriptor->computeFunction() : nullptr;
    // Passing this check also proves that the descriptor isn't null, which is why it is read
    // without a test at the end.
    if (!CheckComputeFunction(function, error))
        return nullptr;
    if (error != nullptr)
        *error = nullptr;
    // Written only on success; after a failure the caller's variable is unchanged. With no options
    // requested it is set to null. The reflection object is autoreleased, unlike the returned
    // pipeline, which the caller owns.
    if (reflection != nullptr)
        *reflection = options != MTLPipelineOptionNone
                          ? Autorelease(new MTLComputePipelineReflection(function->Declaration().arguments))
                          : nullptr;
    return new MTLComputePipelineState(this, function, descriptor->stageInputDescriptor());
}

MTLFence* MTLDevice::newFence()
{
    Message("newFence");
    return new MTLFence(this);
}

MTLHeap* MTLDevice::newHeapWithDescriptor(const MTLHeapDescriptor* descriptor)
{
    Message("newHeapWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    // TakeMemory must stay last: the conditions stop at the first that holds, so a descriptor
    // refused for another reason takes no memory. The whole heap size is charged here at once.
    if (descriptor == nullptr || descriptor->size() == 0 || descriptor->storageMode() == MTLStorageModeMemoryless ||
        !TakeMemory(descriptor->size()))
        return nullptr;
    return new MTLHeap(this, descriptor);
}

void MTLRegisterClasses()
{
    // The static's initialiser runs once, even when several threads call this function together.
    static const bool s_Registered = []
    {
        // Taking each address calls Class(), which for a class like MTLDevice builds its class
        // object now instead of on first use. Descriptor arrays are listed once per element type,
        // as each is a class of its own.
        const ObjCClass* classes[] = {
            &NSError::Class(),
            &MTLDevice::Class(),
            &MTLCommandQueue::Class(),
            &MTLCommandBuffer::Class(),
            &MTLDrawable::Class(),
            &MTLRenderCommandEncoder::Class(),
            &MTLParallelRenderCommandEncoder::Class(),
            &MTLBlitCommandEncoder::Class(),
            &MTLComputeCommandEncoder::Class(),
            &MTLBuffer::Class(),
            &MTLTexture::Class(),
            &MTLHeap::Class(),
            &MTLFunction::Class(),
            &MTLLibrary::Class(),
            &MTLSamplerState::Class(),
            &MTLDepthStencilState::Class(),
            &MTLRenderPipelineState::Class(),
            &MTLComputePipelineState::Class(),
            &MTLComputePipelineReflection::Class(),
            &MTLFence::Class(),
            &MTLDepthStencilDescriptor::Class(),
            &MTLStencilDescriptor::Class(),
            &MTLRenderPipelineDescriptor::Class(),
            &MTLComputePipelineDescriptor::Class(),
            &MTLRenderPipelineColorAttachmentDescriptor::Class(),
            &MTLRenderPassDescriptor::Class(),
            &MTLRenderPassAttachmentDescriptor::Class(),
            &MTLRenderPassColorAttachmentDescriptor::Class(),
            &MTLRenderPassDepthAttachmentDescriptor::Class(),
            &MTLRenderPassStencilAttachmentDescriptor::Class(),
            &MTLSamplerDescriptor::Class(),
            &MTLVertexDescriptor::Class(),
            &MTLVertexAttributeDescriptor::Class(),
            &MTLVertexBufferLayoutDescriptor::Class(),
            &MTLTextureDescriptor::Class(),
            &MTLCompileOptions::Class(),
            &MTLStageInputOutputDescriptor::Class(),
            &MTLHeapDescriptor::Class(),
            &MTLBufferLayoutDescriptor::Class(),
            &MTLAttributeDescriptor::Class(),
            &MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor>::Class(),
            &MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor>::Class(),
            &MTLDescriptorArray<MTLVertexAttributeDescriptor>::Class(),
            &MTLDescriptorArray<MTLVertexBufferLayoutDescriptor>::Class(),
            &MTLDescriptorArray<MTLAttributeDescriptor>::Class(),
            &MTLDescriptorArray<MTLBufferLayoutDescriptor>::Class(),
        };
        // Always true; the value only gives the static something to hold.
        return sizeof(classes) > 0;
    }();
    (void)s_Registered;
}

const ios::FrameworkClass* MTLFrameworkClassNamed(const std::string& name)
{
    // A name shorter than three characters, even an empty one, simply compares unequal and gives
    // null. NSError is in the list above but is turned away here, as it lacks the prefix.
    if (name.compare(0, 3, "MTL") != 0)
        return nullptr;
    return ObjCClass::Named(name);
}
