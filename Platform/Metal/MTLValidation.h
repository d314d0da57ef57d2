#pragma once
// The checks of our Metal layer: the misuses that the Metal back end relies on Metal to refuse, and the hazards
// its frame indices, rings, stamps and aliasing rules exist to prevent. Each violation is kept with its rule, a
// message and the object it concerns; the layer goes on as Metal's validation would have stopped it (the call
// is refused where going on would corrupt the layer's own memory). Any thread.

#include <cstdint>
#include <string>
#include <vector>

enum class MTLValidationRule : uint8_t
{
    // A command buffer has at most one encoder open (13.101, 13.103).
    kEncoderAlreadyOpen,
    // A command buffer is committed with no encoder open (13.101, 13.103).
    kCommitWithOpenEncoder,
    // Nothing is encoded into an ended encoder or a committed command buffer, which is committed once
    // (13.101, 13.103).
    kEncodeAfterEnd,
    kEncodeAfterCommit,
    // Pass attachments have render-target usage and equal sizes, and a resolve texture is single-sample
    // (13.103, 13.121).
    kAttachmentUsage,
    kAttachmentSize,
    kResolveTextureMultisampled,
    // A memoryless attachment loads with DontCare or Clear and stores with DontCare or MultisampleResolve
    // (13.120, 13.121).
    kMemorylessLoadStore,
    // A draw has a pipeline whose attachment formats and sample count are the pass's, and a buffer bound for
    // every layout its vertex descriptor uses (13.105, 13.115).
    kDrawWithoutPipeline,
    kPipelineFormat,
    kPipelineSampleCount,
    kVertexBufferUnbound,
    // Buffer offsets lie inside their buffer and index offsets are multiples of the index size (13.104, 13.105).
    kBufferOffset,
    kIndexOffsetAlignment,
    // Copy regions lie inside both resources, whose formats are equal; a view of another pixel format needs
    // MTLTextureUsagePixelFormatView (13.107, 13.112).
    kCopyRegion,
    kCopyFormat,
    kViewFormat,
    // The CPU never writes private storage, through `contents` or `replaceRegion:` (13.111, 13.118).
    kPrivateStorageWrite,
    // A framebuffer-only texture is never read back with `getBytes:` (13.120).
    kFramebufferOnlyRead,
    // A dispatch has a compute pipeline and at most maxTotalThreadsPerThreadgroup threads a group (13.108).
    kDispatchWithoutPipeline,
    kThreadgroupSize,
    // A heap allocation fits maxAvailableSizeWithAlignment: (13.117).
    kHeapAllocationSize,
    // Hazard: the shared-storage bytes a draw or dispatch reads differ, when it runs, from when it was encoded,
    // and no GPU command wrote them in between: the CPU changed memory a command buffer still reads (13.101,
    // 13.104, 13.111, 13.116).
    kCPUWriteWhileGPUReads,
    // Hazard: a heap resource is encoded into a command after its makeAliasable (13.117).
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
