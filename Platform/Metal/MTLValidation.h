#pragma once
// The checks of our Metal layer: the misuses that the Metal back end relies on Metal to refuse, and the hazards
// its frame indices, rings, stamps and aliasing rules exist to prevent. Each violation is kept with its rule, a
// message and the object it concerns; the layer goes on as Metal's validation would have stopped it (the call
// is refused where going on would corrupt the layer's own memory). A process started with MTL_DEBUG_LAYER=1 also
// prints each violation to standard error. Any thread.

#include <cstdint>
#include <string>
#include <vector>

// Each rule names what in the Metal back end leans on Metal refusing it.
enum class MTLValidationRule : uint8_t
{
    // A command buffer has at most one encoder open (the command context ends one before it opens another).
    kEncoderAlreadyOpen,
    // A command buffer is committed with no encoder open (commits end the open encoder first).
    kCommitWithOpenEncoder,
    // Nothing is encoded into an ended encoder or a committed command buffer, which is committed once (encoders
    // and command buffers are dropped as they end).
    kEncodeAfterEnd,
    kEncodeAfterCommit,
    // Pass attachments have render-target usage and equal sizes, and a resolve texture is single-sample (the
    // render passes and the render-surface textures).
    kAttachmentUsage,
    kAttachmentSize,
    kResolveTextureMultisampled,
    // A memoryless attachment loads with DontCare or Clear and stores with DontCare or MultisampleResolve
    // (memoryless surfaces and the readback that refuses them).
    kMemorylessLoadStore,
    // A draw has a pipeline whose attachment formats and sample count are the pass's, and a buffer bound for
    // every layout its vertex descriptor uses (the draw path and the pipeline keys).
    kDrawWithoutPipeline,
    kPipelineFormat,
    kPipelineSampleCount,
    kVertexBufferUnbound,
    // Buffer offsets lie inside their buffer and index offsets are multiples of the index size (bindings and
    // draws).
    kBufferOffset,
    kIndexOffsetAlignment,
    // Copy regions lie inside both resources, whose formats are equal; a view of another pixel format needs
    // MTLTextureUsagePixelFormatView (the built-in copies and the texture copy pairs).
    kCopyRegion,
    kCopyFormat,
    kViewFormat,
    // The CPU never writes private storage, through `contents` or `replaceRegion:` (buffers and textures stage
    // their uploads).
    kPrivateStorageWrite,
    // A framebuffer-only texture is never read back with `getBytes:` (readback and screenshots).
    kFramebufferOnlyRead,
    // A dispatch has a compute pipeline and at most maxTotalThreadsPerThreadgroup threads a group (compute).
    kDispatchWithoutPipeline,
    kThreadgroupSize,
    // A heap allocation fits maxAvailableSizeWithAlignment: (the heap pool).
    kHeapAllocationSize,
    // Hazard: the shared-storage bytes a draw or dispatch reads differ, when it runs, from when it was encoded,
    // and no GPU command wrote them in between: the CPU changed memory a command buffer still reads (what the
    // frame indices, rings and stamps of frames, constant buffers, buffers and scratch memory exist for).
    kCPUWriteWhileGPUReads,
    // Hazard: a heap resource is encoded into a command after its makeAliasable (a heap's temporary lives to the
    // end of its frame).
    kAliasedResourceUsed,
    kCount
};

const char* MTLValidationRuleName(MTLValidationRule rule);

struct MTLViolation
{
    MTLValidationRule rule;
    std::string message;
    uint64_t object = 0; // the object number of what the violation concerns; 0 for none
    std::string ToString() const;
};

class MTLValidation
{
public:
    static void Report(MTLValidationRule rule, uint64_t object, std::string message);
    static std::vector<MTLViolation> Violations();
    static size_t Count();
    static size_t Count(MTLValidationRule rule);
    static void Clear();
    // Every kept violation, one per line; empty without any.
    static std::string Describe();
};
