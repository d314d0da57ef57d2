#pragma once
// The encoders of our layer. Each encode is a recorded message that is checked as it is made (the pass, the
// pipeline, offsets, regions, aliasing) and becomes a command of its command buffer. A render encoder's pass
// loads its attachments when it runs and stores them when it ends; draws and dispatches write no pixels but
// digest what they read and check that the shared-storage bytes they read are still those they were encoded
// with; blits copy bytes.

#include "Metal/MTLCommandBuffer.h"
#include "Metal/MTLState.h"

#include <memory>

class MTLCommandEncoder : public NSObject
{
public:
    // The class every encoder's class derives from: what all encoders answer.
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    void endEncoding();
    void pushDebugGroup(const std::string& name);
    void popDebugGroup();
    void insertDebugSignpost(const std::string& name);
    MTL_LABEL_PROPERTY

public:
    // The layer's own.
    bool HasEnded() const { return m_Ended; }
    MTLCommandBuffer* CommandBuffer() const { return m_CommandBuffer; }
    void CommandBufferGone() { m_CommandBuffer = nullptr; }

protected:
    MTLCommandEncoder(const ObjCClass& cls, MTLCommandBuffer* commandBuffer);
    // The message of an encode: false (reported) once the encoder has ended or its command buffer was committed.
    bool Encode(const char* selector, std::vector<MTLRecordedValue> arguments);
    void AddCommand(MTLCommand command) { m_Commands.push_back(std::move(command)); }
    // A resource a command uses: reported when it was made aliasable.
    void CheckNotAliasable(const MTLResource* resource, const char* selector) const;
    // Called by endEncoding before the commands go to the command buffer.
    virtual void WillEnd() {}
    // Where the commands go: the command buffer, or the parallel encoder of a sub-encoder.
    virtual void HandOver(std::vector<MTLCommand>& commands);

    std::vector<MTLCommand> m_Commands;

private:
    MTLCommandBuffer* m_CommandBuffer; // it holds the encoder while open
    StrongRef<MTLDevice> m_Device;
    bool m_Ended = false;
};

// What a render pass is made of, shared by a parallel encoder and its sub-encoders.
struct MTLPassAttachment
{
    enum Kind
    {
        kColor,
        kDepth,
        kStencil,
    };
    Kind kind = kColor;
    NSUInteger index = 0;
    StrongRef<MTLTexture> texture;
    NSUInteger level = 0, slice = 0, depthPlane = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    StrongRef<MTLTexture> resolveTexture;
    NSUInteger resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct MTLPass
{
    std::vector<MTLPassAttachment> attachments;
    MTLPixelFormat colorFormats[8] = {};
    MTLPixelFormat depthFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilFormat = MTLPixelFormatInvalid;
    NSUInteger sampleCount = 1;
    uint64_t encoder = 0;

    // Made from a descriptor, checking its attachments; null when the pass cannot be made at all.
    static std::shared_ptr<MTLPass> Make(const MTLRenderPassDescriptor* descriptor, uint64_t encoder);
    MTLPassAttachment* Find(MTLPassAttachment::Kind kind, NSUInteger index);
    void SetStoreAction(MTLPassAttachment::Kind kind, NSUInteger index, MTLStoreAction action);
    // The store actions of memoryless attachments, once final.
    void CheckStoreActions() const;
    // The commands that load and store the attachments.
    void Begin() const;
    void End() const;
};

// One buffer binding of a stage: a buffer at an offset, or bytes copied by set...Bytes:.
struct MTLBufferBinding
{
    StrongRef<MTLBuffer> buffer;
    NSUInteger offset = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    bool IsBound() const { return buffer || bytes; }
};

struct MTLStageBindings
{
    static constexpr NSUInteger kTextures = 31;
    static constexpr NSUInteger kSamplers = 16;
    MTLBufferBinding buffers[kMTLMaxBufferArguments];
    StrongRef<MTLTexture> textures[kTextures];
    StrongRef<MTLSamplerState> samplers[kSamplers];
};

// One range a draw or dispatch reads, as encoded.
struct MTLReadRange
{
    std::string use;
    NSUInteger index = 0;
    StrongRef<MTLResource> resource;
    std::shared_ptr<const std::vector<uint8_t>> bytes; // set...Bytes: copies
    NSUInteger offset = 0, length = 0;
    bool checkHazard = false;
    uint64_t encodedDigest = 0;
    uint64_t encodedGPUWrites = 0;
};

class MTLRenderCommandEncoder final : public MTLCommandEncoder
{
public:
    static const ObjCClass& Class();

    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setVertexBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void setVertexBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range);
    void setVertexBufferOffset(NSUInteger offset, NSUInteger index);
    void setVertexBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setFragmentBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void setFragmentBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range);
    void setFragmentBufferOffset(NSUInteger offset, NSUInteger index);
    void setFragmentBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setVertexTexture(MTLTexture* texture, NSUInteger index);
    void setVertexTextures(MTLTexture* const* textures, NSRange range);
    void setFragmentTexture(MTLTexture* texture, NSUInteger index);
    void setFragmentTextures(MTLTexture* const* textures, NSRange range);
    void setVertexSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setVertexSamplerStates(MTLSamplerState* const* samplers, NSRange range);
    void setFragmentSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setFragmentSamplerStates(MTLSamplerState* const* samplers, NSRange range);
    void setDepthStencilState(MTLDepthStencilState* state);
    // The layer's own: the states set last.
    MTLRenderPipelineState* CurrentPipelineState() const { return m_Pipeline.get(); }
    MTLDepthStencilState* CurrentDepthStencilState() const { return m_DepthStencil.get(); }
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setDepthClipMode(MTLDepthClipMode mode);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setBlendColor(float red, float green, float blue, float alpha);
    void setColorStoreAction(MTLStoreAction action, NSUInteger index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);
    void setTessellationFactorBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger instanceStride);
    void setTessellationFactorScale(float scale);
    void updateFence(MTLFence* fence, MTLRenderStages afterStages);
    void waitForFence(MTLFence* fence, MTLRenderStages beforeStages);

    void drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount);
    void drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount,
                        NSUInteger instanceCount);
    void drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount, NSUInteger instanceCount,
                        NSUInteger baseInstance);
    // drawPrimitives:indirectBuffer:indirectBufferOffset: (a C++ overload of the name would take a literal 0 for
    // a buffer).
    void drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset);
    void drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, NSUInteger indexBufferOffset);
    void drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, NSUInteger indexBufferOffset, NSUInteger instanceCount);
    void drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, NSUInteger indexBufferOffset, NSUInteger instanceCount,
                               NSInteger baseVertex, NSUInteger baseInstance);
    // drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:.
    void drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType, MTLBuffer* indexBuffer,
                                       NSUInteger indexBufferOffset, MTLBuffer* indirectBuffer,
                                       NSUInteger indirectBufferOffset);
    void drawPatches(NSUInteger numberOfPatchControlPoints, NSUInteger patchStart, NSUInteger patchCount,
                     MTLBuffer* patchIndexBuffer, NSUInteger patchIndexBufferOffset, NSUInteger instanceCount,
                     NSUInteger baseInstance);

public:
    // The layer's own.
    const MTLPass& Pass() const { return *m_Pass; }
    // What the next draw reads at each stage's indices.
    const MTLStageBindings& VertexBindings() const { return m_Vertex; }
    const MTLStageBindings& FragmentBindings() const { return m_Fragment; }

private:
    friend class MTLCommandBuffer;
    friend class MTLParallelRenderCommandEncoder;
    // A parallel encoder's sub-encoders share its pass and hand their commands to it.
    MTLRenderCommandEncoder(MTLCommandBuffer* commandBuffer, std::shared_ptr<MTLPass> pass,
                            MTLParallelRenderCommandEncoder* parent);
    ~MTLRenderCommandEncoder() override;

    struct DrawCounts
    {
        NSUInteger firstVertex = 0, vertexCount = 0; // the vertices read, per-vertex layouts
        NSUInteger instanceEnd = 1;                  // base instance + instance count
        bool unknownCounts = false;                  // indirect draws read whole buffers
    };
    void SetBuffer(MTLStageBindings& stage, const char* stageName, MTLBuffer* buffer, NSUInteger offset,
                   NSUInteger index);
    void Draw(const char* selector, DrawCounts counts, const MTLBuffer* indexBuffer, NSUInteger indexOffset,
              NSUInteger indexLength, const MTLBuffer* indirectBuffer, NSUInteger indirectOffset,
              NSUInteger indirectLength);
    void DrawIndexed(const char* selector, NSUInteger indexCount, MTLIndexType indexType, MTLBuffer* indexBuffer,
                     NSUInteger indexBufferOffset, NSUInteger instanceCount, NSInteger baseVertex,
                     NSUInteger baseInstance);
    void WillEnd() override;
    void HandOver(std::vector<MTLCommand>& commands) override;

    std::shared_ptr<MTLPass> m_Pass;
    MTLParallelRenderCommandEncoder* m_Parent; // retained
    StrongRef<MTLRenderPipelineState> m_Pipeline;
    StrongRef<MTLDepthStencilState> m_DepthStencil;
    MTLStageBindings m_Vertex, m_Fragment;
};

class MTLParallelRenderCommandEncoder final : public MTLCommandEncoder
{
public:
    static const ObjCClass& Class();
    // Autoreleased; its commands run in the order the sub-encoders were made.
    MTLRenderCommandEncoder* renderCommandEncoder();
    void setColorStoreAction(MTLStoreAction action, NSUInteger index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);

public:
    // The layer's own.
    void SubEncoderEnded(MTLRenderCommandEncoder* encoder, std::vector<MTLCommand>& commands);

private:
    friend class MTLCommandBuffer;
    MTLParallelRenderCommandEncoder(MTLCommandBuffer* commandBuffer, std::shared_ptr<MTLPass> pass);
    void WillEnd() override;

    std::shared_ptr<MTLPass> m_Pass;
    // Sub-encoders in the order they were made, each with its commands once it ended.
    std::vector<std::pair<uint64_t, std::vector<MTLCommand>>> m_SubEncoders;
};

class MTLBlitCommandEncoder final : public MTLCommandEncoder
{
public:
    static const ObjCClass& Class();

    void copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, MTLBuffer* destination,
                        NSUInteger destinationOffset, NSUInteger size);
    void copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, NSUInteger sourceBytesPerRow,
                        NSUInteger sourceBytesPerImage, MTLSize sourceSize, MTLTexture* destination,
                        NSUInteger destinationSlice, NSUInteger destinationLevel, MTLOrigin destinationOrigin);
    void copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, NSUInteger destinationSlice,
                         NSUInteger destinationLevel, MTLOrigin destinationOrigin);
    void copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLBuffer* destination, NSUInteger destinationOffset,
                         NSUInteger destinationBytesPerRow, NSUInteger destinationBytesPerImage);
    void fillBuffer(MTLBuffer* buffer, NSRange range, uint8_t value);
    void generateMipmapsForTexture(MTLTexture* texture);
    void optimizeContentsForGPUAccess(MTLTexture* texture);
    void updateFence(MTLFence* fence);
    void waitForFence(MTLFence* fence);

private:
    friend class MTLCommandBuffer;
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* commandBuffer);
};

class MTLComputeCommandEncoder final : public MTLCommandEncoder
{
public:
    static const ObjCClass& Class();

    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void setBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range);
    void setBufferOffset(NSUInteger offset, NSUInteger index);
    void setBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setTexture(MTLTexture* texture, NSUInteger index);
    void setTextures(MTLTexture* const* textures, NSRange range);
    void setSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setSamplerStates(MTLSamplerState* const* samplers, NSRange range);
    void setStageInRegion(const MTLRegion& region);
    void dispatchThreadgroups(MTLSize threadgroupsPerGrid, MTLSize threadsPerThreadgroup);
    void dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset,
                                                MTLSize threadsPerThreadgroup);
    void updateFence(MTLFence* fence);
    void waitForFence(MTLFence* fence);

private:
    friend class MTLCommandBuffer;
    explicit MTLComputeCommandEncoder(MTLCommandBuffer* commandBuffer);
    void Dispatch(const char* selector, MTLSize threadsPerThreadgroup, const MTLBuffer* indirectBuffer,
                  NSUInteger indirectOffset);

    StrongRef<MTLComputePipelineState> m_Pipeline;
    MTLStageBindings m_Bindings;
};
