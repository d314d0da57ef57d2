/*
 * Checks the validation rules of the Metal layer and the order and results of command execution. A
 * table pairs a sequence that breaks one rule with a near neighbour that is legal; one test runs
 * each pair on fresh environments and then demands that no rule is left without a case. The other
 * tests commit command buffers, wait for them, and read back what is left: handler order, digests
 * of what the draws read, and pixels of the targets. MTLExecution is reached by name and not
 * through the environment, and work held there must be resumed before anything waits on it.
 */
#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A plain function pointer, so the lambdas in the table can capture nothing and get what they need
// through env.
typedef void (*MetalSequence)(MetalLayerEnv& env);

// One row of the table. breaksIt has to leave exactly one violation, of the given rule, so the
// sequence must stay legal in every other respect; legalNeighbour differs from it as little as
// possible to show where the rule's border lies.
struct RuleCase
{
    const char* name;
    MTLValidationRule rule;
    MetalSequence breaksIt;
    MetalSequence legalNeighbour;
};

MTLTexture* DepthTarget(MetalLayerEnv& env, NSUInteger size)
{
    return env.MakeTexture(MTLPixelFormatDepth32Float, size, size, MTLTextureUsageRenderTarget);
}

// The order is fixed: a commit with the encoder still open would break a rule of its own and add a
// second violation. The wait means that the draw has run when this returns.
void DrawAndCommit(MetalLayerEnv& env, MTLRenderCommandEncoder* encoder, MTLCommandBuffer* commandBuffer)
{
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    (void)env;
}

// Opens a pass and ends it without a draw, so what is judged is the pass descriptor alone. resolve
// and depth may be null, which leaves that attachment out. The caller picks the load and store
// actions of the colour attachment; the depth store is DontCare, as nothing here reads the depth
// afterwards.
void EncodeColorPass(MetalLayerEnv& env, MTLTexture* color, MTLTexture* depth, MTLTexture* resolve, MTLLoadAction load,
                     MTLStoreAction store)
{
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLRenderPassDescriptor* pass = MetalLayerEnv::Pass(color, load, store);
    pass->colorAttachments()->objectAtIndexedSubscript(0)->setResolveTexture(resolve);
    if (depth != nullptr)
    {
        pass->depthAttachment()->setTexture(depth);
        pass->depthAttachment()->setStoreAction(MTLStoreActionDontCare);
    }
    MTLRenderCommandEncoder* encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
    // A refused pass may give no encoder; the command buffer is committed all the same, so both
    // outcomes end in the same way.
    if (encoder != nullptr)
        encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

// Memoryless storage holds nothing outside a pass, so there is nothing to load at its start and
// nowhere to store at its end. The rows using this texture vary one of the two actions at a time.
MTLTexture* Memoryless(MetalLayerEnv& env)
{
    return env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModeMemoryless);
}

// offset is the place in the destination; the source is read from 0. For a 64-byte destination, 8
// bytes at 60 would end at 68 and break the rule, while 8 bytes at 56 end at exactly 64.
void CopyBuffers(MetalLayerEnv& env, MTLBuffer* from, MTLBuffer* to, NSUInteger offset, NSUInteger size)
{
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(from, 0, to, offset, size);
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

// Copies the whole 4x4 level 0 of slice 0 between textures alike in size and usage, so the two
// formats are the one thing that can be wrong.
void CopyTextures(MetalLayerEnv& env, MTLPixelFormat from, MTLPixelFormat to)
{
    MTLTexture* source = env.MakeTexture(from, 4, 4, MTLTextureUsageShaderRead);
    MTLTexture* target = env.MakeTexture(to, 4, 4, MTLTextureUsageShaderRead);
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    blit->copyFromTexture(source, 0, 0, MTLOriginMake(0, 0, 0), MTLSizeMake(4, 4, 1), target, 0, 0,
                          MTLOriginMake(0, 0, 0));
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

// Runs one threadgroup of width x height threads. 8x8 is 64 threads, 16x32 is 512 and still
// allowed, 32x32 is 1024 and too many. The 4096-byte buffer has room for 1024 floats, so the
// buffer's length is not at fault even for the largest group.
void Dispatch(MetalLayerEnv& env, bool withPipeline, NSUInteger width, NSUInteger height)
{
    MTLBuffer* values = env.MakeBuffer(nullptr, 4096);
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLComputeCommandEncoder* compute = commandBuffer->computeCommandEncoder();
    if (withPipeline)
        compute->setComputePipelineState(env.ComputePipeline());
    compute->setBuffer(values, 0, 0);
    compute->dispatchThreadgroups(MTLSizeMake(1, 1, 1), MTLSizeMake(width, height, 1));
    compute->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

// 65536 bytes, so a row asking for 131072 cannot be served and one asking for 32768 can. Storage
// is shared, matching the buffer that BlitFromHeapBuffer makes from it.
MTLHeap* SmallHeap(MetalLayerEnv& env)
{
    MTLHeapDescriptor* descriptor = Autorelease(MTLHeapDescriptor::Allocate());
    descriptor->setSize(65536);
    descriptor->setStorageMode(MTLStorageModeShared);
    return Autorelease(env.device()->newHeapWithDescriptor(descriptor));
}

// A draw reading uniforms at offset 256, committed while the completion thread is held; the CPU then writes
// 16 bytes at `writeAt` (before the draw ran, or after it completed).
void WriteUniformsAroundDraw(MetalLayerEnv& env, NSUInteger writeAt, bool afterCompletion)
{
    // Held before the commit, so the draw is still pending when the CPU writes; otherwise it might
    // have finished by then and the outcome would depend on timing.
    MTLExecution::Hold();
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target(), 256);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    commandBuffer->commit();
    const float changed[4] = {9, 9, 9, 9};
    if (afterCompletion)
    {
        // Released first, since the wait needs the held work to run. Once it has completed, the
        // same bytes may be written freely.
        MTLExecution::Resume();
        commandBuffer->waitUntilCompleted();
        std::memcpy(static_cast<uint8_t*>(env.Uniforms()->contents()) + writeAt, changed, sizeof(changed));
        return;
    }
    // The draw reads bytes 256 to 335. A write of 16 bytes at 272 falls inside, one at 332 touches
    // the last four, and one at 336 starts just past the range and is allowed.
    std::memcpy(static_cast<uint8_t*>(env.Uniforms()->contents()) + writeAt, changed, sizeof(changed));
    MTLExecution::Resume();
    commandBuffer->waitUntilCompleted();
}

void BlitFromHeapBuffer(MetalLayerEnv& env, bool aliasableFirst)
{
    MTLBuffer* heapBuffer = Autorelease(SmallHeap(env)->newBufferWithLength(256, MTLResourceStorageModeShared));
    MTLBuffer* target = env.MakeBuffer(nullptr, 256);
    // The copy below then uses memory the heap may already hand to another resource. In the legal
    // case the buffer is made aliasable once the copy has completed, which CopyBuffers waits for.
    if (aliasableFirst)
        heapBuffer->makeAliasable();
    CopyBuffers(env, heapBuffer, target, 0, 256);
    heapBuffer->makeAliasable();
}

// The rows are run in this order. A new value of MTLValidationRule needs a row here, since the
// test ends by checking that each rule was covered; a rule may have several rows. Sequences that
// commit without waiting leave that to the test, which waits for idle before it counts violations.
const RuleCase kRuleCases[] = {
    {"a blit encoder opened while a render encoder is open", MTLValidationRule::kEncoderAlreadyOpen,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* render =
             commandBuffer->renderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(env.Target()));
         // The refused encoder is null, and the render encoder stays open and is ended as usual,
         // so the commit adds no violation of its own.
         EXPECT_EQ(nullptr, commandBuffer->blitCommandEncoder());
         render->endEncoding();
         commandBuffer->commit();
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         commandBuffer->renderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(env.Target()))->endEncoding();
         commandBuffer->blitCommandEncoder()->endEncoding();
         commandBuffer->commit();
     }},
    {"a commit with an encoder open", MTLValidationRule::kCommitWithOpenEncoder,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         // The encoder is dropped without endEncoding on purpose; the commit is what breaks the
         // rule.
         commandBuffer->blitCommandEncoder();
         commandBuffer->commit();
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         commandBuffer->blitCommandEncoder()->endEncoding();
         commandBuffer->commit();
     }},
    {"a fill encoded after endEncoding", MTLValidationRule::kEncodeAfterEnd,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
         blit->endEncoding();
         blit->fillBuffer(env.Uniforms(), NSMakeRange(0, 16), 1);
         commandBuffer->commit();
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
         blit->fillBuffer(env.Uniforms(), NSMakeRange(0, 16), 1);
         blit->endEncoding();
         commandBuffer->commit();
     }},
    {"an encoder asked of a committed command buffer", MTLValidationRule::kEncodeAfterCommit,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         commandBuffer->commit();
         EXPECT_EQ(nullptr, commandBuffer->blitCommandEncoder());
     },
     [](MetalLayerEnv& env)
     {
         env.queue()->commandBuffer()->commit();
         MTLCommandBuffer* next = env.queue()->commandBuffer();
         next->blitCommandEncoder()->endEncoding();
         next->commit();
     }},
    {"an attachment without render-target usage", MTLValidationRule::kAttachmentUsage,
     [](MetalLayerEnv& env)
     {
         EncodeColorPass(env, env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead), nullptr,
                         nullptr, MTLLoadActionClear, MTLStoreActionStore);
     },
     [](MetalLayerEnv& env)
     { EncodeColorPass(env, env.Target(), nullptr, nullptr, MTLLoadActionClear, MTLStoreActionStore); }},
    {"a depth attachment of another size", MTLValidationRule::kAttachmentSize,
     [](MetalLayerEnv& env)
     {
         EncodeColorPass(env, env.Target(MTLPixelFormatRGBA8Unorm, 8, 8), DepthTarget(env, 4), nullptr,
                         MTLLoadActionClear, MTLStoreActionStore);
     },
     [](MetalLayerEnv& env)
     {
         EncodeColorPass(env, env.Target(MTLPixelFormatRGBA8Unorm, 8, 8), DepthTarget(env, 8), nullptr,
                         MTLLoadActionClear, MTLStoreActionStore);
     }},
    {"a multisampled resolve texture", MTLValidationRule::kResolveTextureMultisampled,
     [](MetalLayerEnv& env)
     {
         // Both textures have 4 samples and the same format. A resolve writes one value per pixel,
         // so its target has to be single-sampled, as env.Target() is in the legal case.
         MTLTexture* color =
             env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModePrivate, 4);
         MTLTexture* resolve =
             env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModePrivate, 4);
         EncodeColorPass(env, color, nullptr, resolve, MTLLoadActionClear, MTLStoreActionMultisampleResolve);
     },
     [](MetalLayerEnv& env)
     {
         MTLTexture* color =
             env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModePrivate, 4);
         EncodeColorPass(env, color, nullptr, env.Target(), MTLLoadActionClear, MTLStoreActionMultisampleResolve);
     }},
    {"a memoryless attachment with load Load", MTLValidationRule::kMemorylessLoadStore,
     [](MetalLayerEnv& env)
     { EncodeColorPass(env, Memoryless(env), nullptr, nullptr, MTLLoadActionLoad, MTLStoreActionDontCare); },
     [](MetalLayerEnv& env)
     { EncodeColorPass(env, Memoryless(env), nullptr, nullptr, MTLLoadActionClear, MTLStoreActionDontCare); }},
    {"a memoryless attachment with store Store", MTLValidationRule::kMemorylessLoadStore,
     [](MetalLayerEnv& env)
     { EncodeColorPass(env, Memoryless(env), nullptr, nullptr, MTLLoadActionDontCare, MTLStoreActionStore); },
     [](MetalLayerEnv& env)
     { EncodeColorPass(env, Memoryless(env), nullptr, nullptr, MTLLoadActionDontCare, MTLStoreActionDontCare); }},
    {"a draw without a pipeline", MTLValidationRule::kDrawWithoutPipeline,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         // The encoder comes straight from the command buffer, because BoundEncoder would set a
         // pipeline.
         DrawAndCommit(env, commandBuffer->renderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(env.Target())),
                       commandBuffer);
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         DrawAndCommit(env, env.BoundEncoder(commandBuffer, env.Target()), commandBuffer);
     }},
    {"a pipeline of another colour format", MTLValidationRule::kPipelineFormat,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         encoder->setRenderPipelineState(env.Pipeline(MTLPixelFormatBGRA8Unorm));
         DrawAndCommit(env, encoder, commandBuffer);
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         encoder->setRenderPipelineState(env.Pipeline(MTLPixelFormatRGBA8Unorm));
         DrawAndCommit(env, encoder, commandBuffer);
     }},
    {"a single-sample pipeline in a multisampled pass", MTLValidationRule::kPipelineSampleCount,
     [](MetalLayerEnv& env)
     {
         MTLTexture* target =
             env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModePrivate, 4);
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, target);
         // BoundEncoder took the sample count 4 from the target, and this puts a one-sample
         // pipeline in its place. The legal case keeps what BoundEncoder chose.
         encoder->setRenderPipelineState(env.Pipeline(MTLPixelFormatRGBA8Unorm, 1));
         DrawAndCommit(env, encoder, commandBuffer);
     },
     [](MetalLayerEnv& env)
     {
         MTLTexture* target =
             env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModePrivate, 4);
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         DrawAndCommit(env, env.BoundEncoder(commandBuffer, target), commandBuffer);
     }},
    {"a draw whose vertex layout has no buffer", MTLValidationRule::kVertexBufferUnbound,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         // Takes away the buffer at index 0, which the pipeline's vertex layout 0 reads; the
         // uniforms at index 1 stay bound.
         encoder->setVertexBuffer(nullptr, 0, 0);
         DrawAndCommit(env, encoder, commandBuffer);
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         encoder->setVertexBuffer(env.Vertices(), 0, 0);
         DrawAndCommit(env, encoder, commandBuffer);
     }},
    {"a buffer bound at its end", MTLValidationRule::kBufferOffset,
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         // The offset equals the length, 4096, so not one byte is left to read. No draw follows:
         // the binding itself is the violation.
         encoder->setVertexBuffer(env.Uniforms(), env.Uniforms()->length(), 1);
         encoder->endEncoding();
         commandBuffer->commit();
     },
     [](MetalLayerEnv& env)
     {
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         // 4096 - 80 = 4016 is the last offset from which a draw can still read its 80 bytes of
         // uniforms.
         encoder->setVertexBuffer(env.Uniforms(), env.Uniforms()->length() - kTestUniformBytes, 1);
         DrawAndCommit(env, encoder, commandBuffer);
     }},
    {"16-bit indices at an odd offset", MTLValidationRule::kIndexOffsetAlignment,
     [](MetalLayerEnv& env)
     {
         // Six indices are 12 bytes, so three 2-byte indices from offset 1 or 2 stay within the
         // buffer and the odd offset is the sole difference.
         const uint16_t indices[6] = {0, 1, 2, 0, 1, 2};
         MTLBuffer* indexBuffer = env.MakeBuffer(indices, sizeof(indices));
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indexBuffer, 1);
         encoder->endEncoding();
         commandBuffer->commit();
     },
     [](MetalLayerEnv& env)
     {
         const uint16_t indices[6] = {0, 1, 2, 0, 1, 2};
         MTLBuffer* indexBuffer = env.MakeBuffer(indices, sizeof(indices));
         MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
         MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
         encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indexBuffer, 2);
         encoder->endEncoding();
         commandBuffer->commit();
     }},
    {"a buffer copy past the destination's end", MTLValidationRule::kCopyRegion,
     [](MetalLayerEnv& env) { CopyBuffers(env, env.Uniforms(), env.MakeBuffer(nullptr, 64), 60, 8); },
     [](MetalLayerEnv& env) { CopyBuffers(env, env.Uniforms(), env.MakeBuffer(nullptr, 64), 56, 8); }},
    {"a texture copy to another format", MTLValidationRule::kCopyFormat,
     [](MetalLayerEnv& env) { CopyTextures(env, MTLPixelFormatRGBA8Unorm, MTLPixelFormatBGRA8Unorm); },
     [](MetalLayerEnv& env) { CopyTextures(env, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm); }},
    {"an sRGB view without pixel-format-view usage", MTLValidationRule::kViewFormat,
     [](MetalLayerEnv& env)
     {
         // Viewing the texture through its sRGB format counts as a format change here, which asks
         // for MTLTextureUsagePixelFormatView; the legal case adds that flag and nothing else.
         MTLTexture* texture = env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead);
         Release(texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB));
     },
     [](MetalLayerEnv& env)
     {
         MTLTexture* texture = env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4,
                                               MTLTextureUsageShaderRead | MTLTextureUsagePixelFormatView);
         Release(texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB));
     }},
    {"contents of a private buffer", MTLValidationRule::kPrivateStorageWrite,
     [](MetalLayerEnv& env)
     { std::memset(env.MakeBuffer(nullptr, 64, MTLResourceStorageModePrivate)->contents(), 1, 64); },
     [](MetalLayerEnv& env)
     { std::memset(env.MakeBuffer(nullptr, 64, MTLResourceStorageModeShared)->contents(), 1, 64); }},
    {"replaceRegion: of a private texture", MTLValidationRule::kPrivateStorageWrite,
     [](MetalLayerEnv& env)
     {
         // Four pixels of 4 bytes make the 16 bytes per row, and 16 pixels fill the 4x4 region, so
         // the storage mode is all that is wrong.
         const uint32_t pixels[16] = {};
         env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead, MTLStorageModePrivate)
             ->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, pixels, 16);
     },
     [](MetalLayerEnv& env)
     {
         const uint32_t pixels[16] = {};
         env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead, MTLStorageModeShared)
             ->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, pixels, 16);
     }},
    {"getBytes: of a framebuffer-only texture", MTLValidationRule::kFramebufferOnlyRead,
     [](MetalLayerEnv& env)
     {
         MTLTexture* drawable = env.Target();
         drawable->SetFramebufferOnly(true);
         uint32_t pixels[16];
         drawable->getBytes(pixels, 16, MTLRegionMake2D(0, 0, 4, 4), 0);
     },
     [](MetalLayerEnv& env)
     {
         uint32_t pixels[16];
         env.Target()->getBytes(pixels, 16, MTLRegionMake2D(0, 0, 4, 4), 0);
     }},
    {"a dispatch without a pipeline", MTLValidationRule::kDispatchWithoutPipeline,
     [](MetalLayerEnv& env) { Dispatch(env, false, 8, 8); }, [](MetalLayerEnv& env) { Dispatch(env, true, 8, 8); }},
    {"1024 threads a group where 512 are allowed", MTLValidationRule::kThreadgroupSize,
     [](MetalLayerEnv& env) { Dispatch(env, true, 32, 32); }, [](MetalLayerEnv& env) { Dispatch(env, true, 16, 32); }},
    {"a heap allocation past what is available", MTLValidationRule::kHeapAllocationSize,
     [](MetalLayerEnv& env) { EXPECT_EQ(nullptr, SmallHeap(env)->newBufferWithLength(131072, 0)); },
     [](MetalLayerEnv& env) { Release(SmallHeap(env)->newBufferWithLength(32768, 0)); }},
    {"a write through contents into the range a held draw reads", MTLValidationRule::kCPUWriteWhileGPUReads,
     [](MetalLayerEnv& env) { WriteUniformsAroundDraw(env, 256 + 16, false); },
     [](MetalLayerEnv& env) { WriteUniformsAroundDraw(env, 256 + 16, true); }},
    {"a write through contents just past the range a held draw reads", MTLValidationRule::kCPUWriteWhileGPUReads,
     [](MetalLayerEnv& env) { WriteUniformsAroundDraw(env, 256 + kTestUniformBytes - 4, false); },
     [](MetalLayerEnv& env) { WriteUniformsAroundDraw(env, 256 + kTestUniformBytes, false); }},
    {"a heap buffer copied after makeAliasable", MTLValidationRule::kAliasedResourceUsed,
     [](MetalLayerEnv& env) { BlitFromHeapBuffer(env, true); },
     [](MetalLayerEnv& env) { BlitFromHeapBuffer(env, false); }},
};

TEST(MetalValidation, EveryRuleHasASequenceThatBreaksItAloneAndALegalNeighbour)
{
    // One flag for each rule, indexed by the enum's value, which needs the values to run from 0 up
    // to kCount.
    std::vector<bool> covered(size_t(MTLValidationRule::kCount), false);
    for (const RuleCase& rule : kRuleCases)
    {
        SCOPED_TRACE(rule.name);
        {
            MetalLayerEnv env;
            rule.breaksIt(env);
            // Some sequences commit and return at once, and a rule may be broken while the work
            // runs, so the count has to wait.
            MTLExecution::WaitUntilIdle();
            const std::vector<MTLViolation> violations = env.TakeViolations();
            // Exactly one: none would mean the rule missed it, two that the sequence also breaks
            // something else. The assert also guards the read of element 0 below.
            ASSERT_EQ(1u, violations.size()) << MTLValidation::Describe();
            EXPECT_EQ(MTLValidationRuleName(rule.rule), std::string(MTLValidationRuleName(violations[0].rule)))
                << violations[0].message;
        }
        {
            MetalLayerEnv env;
            rule.legalNeighbour(env);
        }
        covered[size_t(rule.rule)] = true;
    }
    for (size_t rule = 0; rule < covered.size(); ++rule)
        EXPECT_TRUE(covered[rule]) << MTLValidationRuleName(MTLValidationRule(rule)) << " has no case";
}

TEST(MetalExecution, HeldCommandBuffersRunAndCompleteInCommitOrderOnceReleased)
{
    MetalLayerEnv env;
    StrongRef<MTLCommandQueue> otherQueue = StrongRef<MTLCommandQueue>::Adopt(env.device()->newCommandQueue());
    std::mutex mutex;
    std::vector<std::string> events;
    // The handlers need not run on this thread, so the list is filled under a lock.
    const auto note = [&](const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    };
    MTLExecution::Hold();
    // The second queue's buffer is made first but committed last.
    MTLCommandBuffer* third = otherQueue->commandBuffer();
    MTLCommandBuffer* first = env.queue()->commandBuffer();
    MTLCommandBuffer* second = env.queue()->commandBuffer();
    for (auto [buffer, name] : {std::pair{first, "first"}, std::pair{second, "second"}, std::pair{third, "third"}})
    {
        const std::string label = name;
        // label is copied, as the loop variable is gone when the handler runs; note is taken by
        // reference and outlives the waits below.
        buffer->addScheduledHandler([&note, label](MTLCommandBuffer*) { note(label + " scheduled"); });
        buffer->addCompletedHandler([&note, label](MTLCommandBuffer*) { note(label + " completed"); });
    }
    first->commit();
    second->commit();
    third->commit();
    EXPECT_EQ(MTLCommandBufferStatusCommitted, first->status());
    EXPECT_EQ(MTLCommandBufferStatusCommitted, third->status());
    EXPECT_TRUE(events.empty());
    MTLExecution::Resume();
    // The last in commit order is waited for first; when it is done, the two before it must be
    // done too.
    third->waitUntilCompleted();
    first->waitUntilCompleted();
    const std::vector<std::string> expected = {"first scheduled",  "first completed", "second scheduled",
                                               "second completed", "third scheduled", "third completed"};
    EXPECT_EQ(expected, events);
    EXPECT_EQ(MTLCommandBufferStatusCompleted, second->status());
    // Less or equal, since one buffer may start at the very moment the one before ends.
    EXPECT_LE(first->GPUEndTime(), second->GPUStartTime());
    EXPECT_LE(second->GPUEndTime(), third->GPUStartTime());
}

TEST(MetalExecution, AnEnqueuedBufferRunsBeforeOneOfItsQueueEnqueuedLater)
{
    MetalLayerEnv env;
    std::vector<std::string> order;
    MTLCommandBuffer* current = env.queue()->commandBuffer();
    MTLCommandBuffer* early = env.queue()->commandBuffer();
    // enqueue reserves the place in the queue before commit; current, though made first, gets its
    // place with its own commit and so comes second.
    early->enqueue();
    current->addCompletedHandler([&order](MTLCommandBuffer*) { order.push_back("current"); });
    early->addCompletedHandler([&order](MTLCommandBuffer*) { order.push_back("early"); });
    current->commit();
    // The current buffer waits behind the early one its queue enqueued first.
    EXPECT_NE(MTLCommandBufferStatusCompleted, current->status());
    early->commit();
    current->waitUntilCompleted();
    EXPECT_EQ((std::vector<std::string>{"early", "current"}), order);
}

TEST(MetalExecution, ParallelSubEncodersRunInTheOrderTheyWereMadeWhateverThreadEncodedThem)
{
    MetalLayerEnv env;
    MTLTexture* target = env.Target();
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLParallelRenderCommandEncoder* parallel =
        commandBuffer->parallelRenderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(target));
    ASSERT_NE(nullptr, parallel);
    // Made once on this thread: Pipeline autoreleases its result, and the threads below set up no
    // pool of their own.
    MTLRenderPipelineState* pipeline = env.Pipeline(MTLPixelFormatRGBA8Unorm);
    // The order of these two calls fixes the order of execution, and a braced list is evaluated
    // from left to right.
    MTLRenderCommandEncoder* encoders[2] = {parallel->renderCommandEncoder(), parallel->renderCommandEncoder()};
    const auto encode = [&](MTLRenderCommandEncoder* encoder, int draws, NSUInteger uniforms)
    {
        const float color[4] = {0, 1, 0, 1};
        for (int draw = 0; draw < draws; ++draw)
        {
            encoder->setRenderPipelineState(pipeline);
            encoder->setVertexBuffer(env.Vertices(), 0, 0);
            encoder->setVertexBuffer(env.Uniforms(), uniforms, 1);
            encoder->setFragmentBytes(color, sizeof(color), 0);
            encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        }
        encoder->endEncoding();
    };
    // The encoder made second is encoded first, on a thread of its own; then the first, on another.
    std::thread second(encode, encoders[1], 1, kTestUniformBytes);
    // Joined before the other thread starts, so the encoding order is certain to be the reverse of
    // the order made.
    second.join();
    std::thread first(encode, encoders[0], 3, 0);
    first.join();
    parallel->setColorStoreAction(MTLStoreActionStore, 0);
    parallel->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();

    const std::vector<MTLCommandDigest> digests = MTLExecution::Digests();
    // Three draws from the first encoder and one from the second, listed in execution order. The
    // uniform offset of 80 also marks the last as the second encoder's.
    ASSERT_EQ(4u, digests.size());
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(encoders[0]->objectNumber(), digests[draw].encoder) << draw;
    EXPECT_EQ(encoders[1]->objectNumber(), digests[3].encoder);
    ASSERT_NE(nullptr, digests[3].Find("vertex buffer", 1));
    EXPECT_EQ(kTestUniformBytes, digests[3].Find("vertex buffer", 1)->offset);
    // One pass around both: cleared once, stored at the end.
    const uint8_t clearBytes[4] = {64, 128, 191, 255};
    uint32_t pixel = 0, clear = 0;
    std::memcpy(&clear, clearBytes, 4);
    target->getBytes(&pixel, 4, MTLRegionMake2D(0, 0, 1, 1), 0);
    // The pixel still has the clear colour although the draws set a green fragment colour: a draw
    // here is recorded by what it reads and leaves the target's bytes alone.
    EXPECT_EQ(clear, pixel);
}

// Reads pixel (0, 0) of an RGBA8 target once its command buffer completed.
uint32_t FirstPixel(MTLTexture* texture)
{
    uint32_t pixels[16] = {};
    texture->getBytes(pixels, 16, MTLRegionMake2D(0, 0, 4, 4), 0);
    return pixels[0];
}

// A pass without draws, so the load and store actions alone decide the bytes. It waits for
// completion, so passes called one after another see each other's result.
void RunPass(MetalLayerEnv& env, MTLTexture* target, MTLLoadAction load, MTLStoreAction store)
{
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    commandBuffer->renderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(target, load, store))->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

TEST(MetalExecution, StoreDontCareLeavesThePoisonForTheNextPassAndStoreKeepsTheClearColour)
{
    MetalLayerEnv env;
    uint32_t poison = 0, clear = 0;
    // The first four bytes of the pattern make one RGBA8 pixel; memcpy keeps the comparison free
    // of byte order.
    std::memcpy(&poison, kMTLPoisonPattern, 4);
    // Times 255 and rounded: 63.75 gives 64, 127.5 gives 128, 191.25 gives 191.
    const uint8_t clearBytes[4] = {64, 128, 191, 255}; // (0.25, 0.5, 0.75, 1) in RGBA8
    std::memcpy(&clear, clearBytes, 4);

    MTLTexture* target = env.Target();
    // The clear colour is dropped by the DontCare store, and the second pass loads and stores what
    // it finds, which carries the poison through to the read.
    RunPass(env, target, MTLLoadActionClear, MTLStoreActionDontCare);
    RunPass(env, target, MTLLoadActionLoad, MTLStoreActionStore);
    EXPECT_EQ(poison, FirstPixel(target));

    RunPass(env, target, MTLLoadActionClear, MTLStoreActionStore);
    RunPass(env, target, MTLLoadActionLoad, MTLStoreActionStore);
    EXPECT_EQ(clear, FirstPixel(target));

    // Load DontCare poisons too.
    RunPass(env, target, MTLLoadActionDontCare, MTLStoreActionStore);
    // The target held the clear colour before this pass, so poison shows that the old bytes were
    // not kept.
    EXPECT_EQ(poison, FirstPixel(target));
}

TEST(MetalExecution, MultisampleResolveWritesTheResolveTextureAndMemorylessBytesEndWithTheirPass)
{
    MetalLayerEnv env;
    MTLTexture* samples =
        env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget, MTLStorageModeMemoryless, 4);
    MTLTexture* resolved = env.Target();
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    // The samples are resolved and not stored, which is what makes memoryless storage legal here.
    // They all have the clear colour, so the resolved pixel has it too.
    MTLRenderPassDescriptor* pass = MetalLayerEnv::Pass(samples, MTLLoadActionClear, MTLStoreActionMultisampleResolve);
    pass->colorAttachments()->objectAtIndexedSubscript(0)->setResolveTexture(resolved);
    commandBuffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    const uint8_t clearBytes[4] = {64, 128, 191, 255};
    uint32_t clear = 0;
    std::memcpy(&clear, clearBytes, 4);
    EXPECT_EQ(clear, FirstPixel(resolved));
    EXPECT_FALSE(samples->Storage().HasBytes());
}

TEST(MetalExecution, DrawsDigestTheRangesTheyReadAsTheyRun)
{
    MetalLayerEnv env;
    // 20 floats are the 80 bytes a draw reads. Their values differ, so a digest taken at a wrong
    // offset would not match.
    float uniforms[20];
    for (int i = 0; i < 20; ++i)
        uniforms[i] = float(i);
    std::memcpy(static_cast<uint8_t*>(env.Uniforms()->contents()) + 512, uniforms, sizeof(uniforms));
    MTLTexture* image = env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead);
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target(), 512);
    encoder->setFragmentTexture(image, 0);
    DrawAndCommit(env, encoder, commandBuffer);

    const std::vector<MTLCommandDigest> digests = MTLExecution::Digests();
    ASSERT_EQ(1u, digests.size());
    EXPECT_EQ("drawPrimitives:vertexStart:vertexCount:", digests[0].selector);
    const MTLRangeDigest* read = digests[0].Find("vertex buffer", 1);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(512u, read->offset);
    EXPECT_EQ(kTestUniformBytes, read->length);
    // Digesting the source array with the same function ties the result to the bytes present when
    // the draw ran.
    EXPECT_EQ(MTLExecution::DigestBytes(uniforms, sizeof(uniforms)), read->digest);
    const MTLRangeDigest* vertices = digests[0].Find("vertex layout", 0);
    ASSERT_NE(nullptr, vertices);
    EXPECT_EQ(48u, vertices->length); // three vertices of 16 bytes
    // Bytes passed with setFragmentBytes are listed like a bound buffer.
    EXPECT_NE(nullptr, digests[0].Find("fragment buffer", 0));
    const MTLRangeDigest* texture = digests[0].Find("fragment texture", 0);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(image->objectNumber(), texture->resource);
}
} // namespace
