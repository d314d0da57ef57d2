// The Metal device's two built-in programs: the clear drawn inside an open pass, and the final blit that draws a
// texture onto a target (letterboxed when asked), which also converts copies between pixel formats of
// different sizes.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
// Positions pass through the two matrices; the colour goes to colour attachment 0.
constexpr const char kClearSource[] = R"(
#include <metal_stdlib>
using namespace metal;
struct ClearVertexIn
{
    float4 position [[attribute(0)]];
    half4 color [[attribute(3)]];
};
struct ClearVertexOut
{
    float4 position [[position]];
    half4 color;
};
struct VGlobals
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
};
vertex ClearVertexOut mtlClearVertexShader(ClearVertexIn in [[stage_in]], constant VGlobals& globals [[buffer(0)]])
{
    ClearVertexOut out;
    out.position = globals.zorva_MatrixVP * (globals.zorva_ObjectToWorld * float4(in.position.xyz, 1.0));
    out.color = in.color;
    return out;
}
fragment half4 mtlClearFragmentShader(ClearVertexOut in [[stage_in]])
{
    return in.color;
}
)";

// A full-target quad of (x, y, u, v) vertices; the texture is sampled linearly, clamped to its edges.
constexpr const char kFinalBlitSource[] = R"(
#include <metal_stdlib>
using namespace metal;
struct BlitVertexIn
{
    float4 positionUV [[attribute(0)]];
};
struct BlitVertexOut
{
    float4 position [[position]];
    float2 uv;
};
vertex BlitVertexOut vprog(BlitVertexIn in [[stage_in]])
{
    BlitVertexOut out;
    out.position = float4(in.positionUV.xy, 0.0, 1.0);
    out.uv = in.positionUV.zw;
    return out;
}
fragment half4 fshader(BlitVertexOut in [[stage_in]], texture2d<float> source [[texture(0)]])
{
    constexpr sampler linearClamp(filter::linear, address::clamp_to_edge);
    return half4(source.sample(linearClamp, in.uv));
}
)";

// Each row of four floats is one corner as x, y, u, v. Clip space has y pointing up while v runs
// down the texture, so the top left corner (-1, 1) takes uv (0, 0) and the bottom left (-1, -1)
// takes (0, 1). Changing one pair without the other flips the image.
constexpr float kFinalBlitVertices[16] = {-1.0f, 1.0f, 0.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f,
                                          1.0f,  -1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  1.0f, 0.0f};
// Two triangles share the diagonal between corners 0 and 2. The draw call passes the count 6 and
// the 16-bit index type by hand, so both must follow any change made here.
constexpr uint16_t kFinalBlitIndices[6] = {0, 1, 2, 2, 3, 0};
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilOpZero = 1;
} // namespace

// ---- Drawn clear

bool GfxDeviceMetal::EnsureClearResources()
{
    if (m_ClearResourcesMade)
        return m_ClearVertex != nullptr && m_ClearFragment != nullptr;
    m_ClearResourcesMade = true;
    auto vertex = std::make_unique<GpuProgramMetal>();
    auto fragment = std::make_unique<GpuProgramMetal>();
    // Stage numbers 1 and 2 match the positions that DrawClear gives the vertex and fragment
    // programs in its arrays. The size passed leaves out the terminating zero of the string
    // literal. If either program fails, both are freed on return and the members stay null.
    const bool made = vertex->CreateFromBuiltinSource(1, kClearSource, sizeof(kClearSource) - 1,
                                                      "mtlClearVertexShader") &&
                      fragment->CreateFromBuiltinSource(2, kClearSource, sizeof(kClearSource) - 1,
                                                        "mtlClearFragmentShader");
    if (!made)
        return false;
    vertex->SetName("Hidden/InternalClearMetal");
    fragment->SetName("Hidden/InternalClearMetal");
    // Position (channel 0) and colour (channel 3) reach attributes 0 and 3.
    int32_t bindings[kVertexChannelCount];
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        bindings[i] = (i == kVertexChannelPosition || i == kVertexChannelColor) ? i : -1;
    vertex->SetChannels((1 << kVertexChannelPosition) | (1 << kVertexChannelColor), bindings);
    m_ClearVertexLayout = std::make_unique<GpuProgramParameters>();
    // The block holds two 4x4 float matrices of 64 bytes each, so the second starts at 64 and the
    // total is 128. Names, order and offsets have to match the VGlobals struct in the shader
    // source, which reads buffer 0.
    const int32_t globals = m_ClearVertexLayout->AddConstantBuffer("VGlobals", 128, 0);
    m_ClearVertexLayout->AddMatrixParam("zorva_ObjectToWorld", 0, 0, kShaderParamFloat, 4, 4, globals, -1, nullptr);
    m_ClearVertexLayout->AddMatrixParam("zorva_MatrixVP", 64, 0, kShaderParamFloat, 4, 4, globals, -1, nullptr);
    m_ClearVertexLayout->MakeReady();
    m_ClearFragmentLayout = std::make_unique<GpuProgramParameters>();
    m_ClearFragmentLayout->MakeReady();
    // The members are raw pointers, so ownership passes from the smart pointers here and
    // ReleaseClearResources has to delete both. The hand-over comes last, when the layouts are
    // ready.
    m_ClearVertex = vertex.release();
    m_ClearFragment = fragment.release();
    return true;
}

// Deleting a null pointer does nothing, so this may run when the programs were never made or
// failed to build. Resetting the flag lets the next DrawClear build everything again.
void GfxDeviceMetal::ReleaseClearResources()
{
    delete m_ClearVertex;
    delete m_ClearFragment;
    m_ClearVertex = m_ClearFragment = nullptr;
    m_ClearVertexLayout.reset();
    m_ClearFragmentLayout.reset();
    m_ClearResourcesMade = false;
}

// Clears by drawing a quad inside the pass that is already open. The engine's programs, constants
// and pipeline state are saved first, replaced for the draw and put back afterwards, so later
// draws go on as if nothing had been bound. The colour comes from the caller, while stencil is
// cleared to zero.
void GfxDeviceMetal::DrawClear(uint32_t clearFlags, const ColorRGBAf& color)
{
    const bool haveProgram = EnsureClearResources();
    MetalCommandContext::State& state = m_Context.GetState();
    // This is a full copy, while state stays a reference to the live context. The assignments
    // further down change the live one, and the last lines read the old values from the copy.
    const MetalCommandContext::State saved = state;
    MetalConstantBufferState& constants = m_Context.GetConstantBuffers();

    // The constant data of the current versions, by key, so that it is the same after the clear.
    struct SavedConstants
    {
        uint64_t key;
        std::vector<uint8_t> bytes;
    };
    std::vector<SavedConstants> savedConstants;
    for (const MetalConstantBufferState::Entry& entry : constants.GetEntries())
    {
        // Only ordinary slots with CPU memory and data already written are kept, and only blocks
        // that fit the current version. With a version size of 256, an entry at offset 64 with
        // size 128 is copied, since it ends at 192; with a version size of 160 it is skipped.
        const MetalConstantBufferState::Slot& slot = constants.GetSlot(entry.kind);
        if (entry.kind != MetalConstantBufferState::kSlotOrdinary || slot.cpu == nullptr ||
            slot.state < MetalConstantBufferState::kWritten || entry.offset + entry.size > slot.versionSize)
            continue;
        const uint8_t* begin = slot.cpu + slot.blockOffset + slot.cursor + entry.offset;
        // The bytes are copied out, not pointed to, because binding the clear programs and writing
        // their matrices can change the constant buffers before the restore.
        savedConstants.push_back(SavedConstants{entry.key, std::vector<uint8_t>(begin, begin + entry.size)});
    }
    GpuProgram* savedPrograms[kGfxShaderStageCount] = {};
    const GpuProgramParameters* savedLayouts[kGfxShaderStageCount] = {};
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        savedPrograms[stage] = m_Context.GetProgram(stage);
        savedLayouts[stage] = m_Context.GetParameters(stage);
    }

    if (haveProgram)
    {
        // The value blocks are temporary and go away at the closing brace, so the programs have to
        // be set inside this scope.
        dynamic_array<uint8_t> vertexBlock(kMemTempAlloc), fragmentBlock(kMemTempAlloc);
        m_ClearVertexLayout->PrepareValues(nullptr, nullptr, vertexBlock, 0, nullptr, nullptr);
        m_ClearFragmentLayout->PrepareValues(nullptr, nullptr, fragmentBlock, 0, nullptr, nullptr);
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_ClearVertex, m_ClearFragment};
        const GpuProgramParameters* layouts[kGfxShaderStageCount] = {nullptr, m_ClearVertexLayout.get(),
                                                                     m_ClearFragmentLayout.get()};
        const uint8_t* blocks[kGfxShaderStageCount] = {nullptr, vertexBlock.data(), fragmentBlock.data()};
        SetShadersThreadable(programs, layouts, blocks);
    }
    else
    {
        // Without clear programs all stages are set to null. The function still runs through to
        // the restore below and only skips the quad.
        GpuProgram* programs[kGfxShaderStageCount] = {};
        const GpuProgramParameters* layouts[kGfxShaderStageCount] = {};
        const uint8_t* blocks[kGfxShaderStageCount] = {};
        SetShadersThreadable(programs, layouts, blocks);
    }

    // Plain overwrite of every channel, except that a clear without colour writes none to target 0.
    BlendStateDesc blend = BlendStateDesc::Default();
    // Separate blending per target makes the write mask of entry 0 count for target 0 alone.
    blend.separateMRTBlend = 1;
    if ((clearFlags & MetalCommandContext::kClearColor) == 0)
        blend.targets[0].writeMask = 0;
    DepthStateDesc depth;
    // Zeroing the whole struct also covers fields not set below and padding bytes, so equal
    // settings give equal bytes when the state cache is asked for them.
    std::memset(static_cast<void*>(&depth), 0, sizeof(depth));
    // The comparison passes whatever depth is already stored, so the quad is never rejected.
    // Whether its own depth is stored depends only on the depth flag; a clear of colour alone
    // leaves depth as it was.
    depth.depthFunc = int8_t(kCompareAlways);
    depth.depthWrite = (clearFlags & MetalCommandContext::kClearDepth) != 0 ? 1 : 0;
    StencilStateDesc stencil;
    std::memset(static_cast<void*>(&stencil), 0, sizeof(stencil));
    if ((clearFlags & MetalCommandContext::kClearStencil) != 0)
    {
        // Only the pass operation is filled in, because the depth and stencil comparisons both
        // always succeed and no fail operation can run. The full masks let the zero reach all
        // eight bits.
        stencil.enabled = 1;
        stencil.readMask = stencil.writeMask = 0xFF;
        stencil.frontFunction = stencil.backFunction = kCompareAlways;
        stencil.frontPassOp = stencil.backPassOp = kStencilOpZero;
    }
    RasterStateDesc raster = RasterStateDesc::Default();
    raster.cullMode = 0;
    state.blend = m_StateCaches->CreateBlendState(blend);
    state.depth = m_StateCaches->CreateDepthState(depth);
    state.stencil = m_StateCaches->CreateStencilState(stencil);
    state.stencilRef = 0;
    state.raster = m_StateCaches->CreateRasterState(raster);
    state.wireframe = false;
    // Both flags are raised so the new depth and raster settings are sent to the open encoder
    // before the quad is drawn. The same is done after the restore, since the encoder then still
    // holds the clear's settings.
    state.depthDirty = state.rasterDirty = true;

    {
        // The braces bound the life of the matrix scope object. The projection and world matrix of
        // the clear are set while it lives, so the quad has to be drawn before the closing brace.
        DeviceMatrixScope matrices(*this);
        LoadFullScreenOrthoMatrix(*this, -1.0f, 100.0f);
        SetWorldMatrix(Matrix4x4f::identity);
        if (haveProgram)
        {
            ImmediateBegin(kDynamicVBOQuads, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor));
            // The colour is set before the vertices, so all four corners carry it and
            // interpolation gives one flat value. The corners span 0 to 1 in x and y, and z is
            // -100 to match the far distance of 100 given to the projection.
            ImmediateColor(color.r, color.g, color.b, color.a);
            ImmediateVertex(0.0f, 0.0f, -100.0f);
            ImmediateVertex(0.0f, 1.0f, -100.0f);
            ImmediateVertex(1.0f, 1.0f, -100.0f);
            ImmediateVertex(1.0f, 0.0f, -100.0f);
            ImmediateEnd();
        }
    }

    // The programs come back with their layouts; the constants are put back where their size is unchanged.
    const uint8_t* noBlocks[kGfxShaderStageCount] = {};
    SetShadersThreadable(savedPrograms, savedLayouts, noBlocks);
    for (const SavedConstants& kept : savedConstants)
    {
        // Entries are looked up again by key, because their indices may differ once the programs
        // have been set twice. A block that is gone or has another size is left alone, as the old
        // bytes would not fit its layout.
        const int32_t entry = constants.FindConstantBuffer(kept.key);
        if (entry >= 0 && constants.GetEntries()[size_t(entry)].size == kept.bytes.size())
            constants.WriteConstants(entry, 0, kept.bytes.data(), uint32_t(kept.bytes.size()));
    }
    // Only the fields that the clear overwrote are put back. Anything else in the live state keeps
    // the value it has after the draw.
    state.blend = saved.blend;
    state.depth = saved.depth;
    state.stencil = saved.stencil;
    state.stencilRef = saved.stencilRef;
    state.raster = saved.raster;
    state.wireframe = saved.wireframe;
    state.depthDirty = state.rasterDirty = true;
}

// ---- Final blit

bool GfxDeviceMetal::PrepareFinalBlit(MTLTexture* target)
{
    FinalBlit& blit = m_FinalBlit;
    if (!blit.made)
    {
        blit.made = true;
        // Adopt takes over the reference that a newly created object already carries. The vertex
        // descriptor below comes from a factory method that gives no ownership, so it is assigned
        // normally instead.
        StrongRef<MTLLibrary> library = StrongRef<MTLLibrary>::Adopt(
            CreateMetalLibrary(kFinalBlitSource, sizeof(kFinalBlitSource) - 1, kMetalNoRemapKey));
        if (library)
        {
            blit.vertexFunction = StrongRef<MTLFunction>::Adopt(GetMetalFunction(library.get(), "vprog"));
            blit.fragmentFunction = StrongRef<MTLFunction>::Adopt(GetMetalFunction(library.get(), "fshader"));
        }
        MTLDevice* device = m_MTLDevice.get();
        blit.vertices = StrongRef<MTLBuffer>::Adopt(
            device->newBufferWithBytes(kFinalBlitVertices, sizeof(kFinalBlitVertices), MTLResourceStorageModeShared));
        blit.indices = StrongRef<MTLBuffer>::Adopt(
            device->newBufferWithBytes(kFinalBlitIndices, sizeof(kFinalBlitIndices), MTLResourceStorageModeShared));
        blit.vertexDescriptor = MTLVertexDescriptor::vertexDescriptor();
        MTLVertexAttributeDescriptor* attribute = blit.vertexDescriptor->attributes()->objectAtIndexedSubscript(0);
        attribute->setFormat(MTLVertexFormatFloat4);
        attribute->setOffset(0);
        attribute->setBufferIndex(0);
        MTLVertexBufferLayoutDescriptor* layout = blit.vertexDescriptor->layouts()->objectAtIndexedSubscript(0);
        // One vertex is four floats of 4 bytes, hence the stride of 16. Attribute 0 in buffer 0
        // corresponds to positionUV in the shader and to the index at which the blit binds its
        // vertex buffer.
        layout->setStride(16);
        layout->setStepFunction(MTLVertexStepFunctionPerVertex);
        layout->setStepRate(1);
    }
    if (target == nullptr || !blit.vertexFunction || !blit.fragmentFunction)
        return false;
    // A pipeline that failed for this format is remembered too, so the same format returns false
    // without another attempt.
    if (blit.lastFormat == target->pixelFormat())
        return blit.pipeline.get() != nullptr;
    StrongRef<MTLRenderPipelineDescriptor> descriptor =
        StrongRef<MTLRenderPipelineDescriptor>::Adopt(MTLRenderPipelineDescriptor::Allocate());
    // Metal requires a pipeline to agree with the pass it is used in. The blit pass attaches one
    // colour texture and nothing else, so depth and stencil are declared absent and the target has
    // to be single-sampled.
    descriptor->setDepthAttachmentPixelFormat(MTLPixelFormatInvalid);
    descriptor->setStencilAttachmentPixelFormat(MTLPixelFormatInvalid);
    descriptor->setSampleCount(1);
    MTLRenderPipelineColorAttachmentDescriptor* color = descriptor->colorAttachments()->objectAtIndexedSubscript(0);
    color->setPixelFormat(target->pixelFormat());
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    color->setBlendingEnabled(settings != nullptr && settings->preserveFramebufferAlpha);
    descriptor->setVertexFunction(blit.vertexFunction.get());
    descriptor->setFragmentFunction(blit.fragmentFunction.get());
    descriptor->setVertexDescriptor(blit.vertexDescriptor.get());
    descriptor->setLabel("Final Blit");
    NSError* error = nullptr;
    blit.pipeline =
        StrongRef<MTLRenderPipelineState>::Adopt(m_MTLDevice->newRenderPipelineStateWithDescriptor(descriptor.get(), &error));
    if (error != nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
    blit.lastFormat = target->pixelFormat();
    return blit.pipeline.get() != nullptr;
}

void GfxDeviceMetal::ReleaseFinalBlit()
{
    // Assigning a fresh value drops all held references together with the cached format, so the
    // next blit starts from the beginning.
    m_FinalBlit = FinalBlit();
}

void GfxDeviceMetal::BlitTextureToTarget(TextureID source, int32_t sourceSlice, int32_t sourceLevel,
                                         MTLTexture* target, int32_t targetSlice, int32_t targetLevel, bool fit)
{
    const MetalTextureEntry* entry = m_Textures.GetEntry(source);
    if (entry == nullptr)
        return;
    // Where a texture entry has a second texture, that one is read in preference to the first. An
    // unknown id ends the call above without touching the open pass.
    MTLTexture* texture = entry->secondTexture != nullptr ? entry->secondTexture : entry->texture;
    BlitTextureToTarget(texture, sourceSlice, sourceLevel, target, targetSlice, targetLevel, fit);
}

void GfxDeviceMetal::BlitTextureToTarget(MTLTexture* source, int32_t sourceSlice, int32_t sourceLevel,
                                         MTLTexture* target, int32_t targetSlice, int32_t targetLevel, bool fit)
{
    if (source == nullptr || target == nullptr || sourceSlice < 0 || sourceLevel < 0 || targetSlice < 0 ||
        targetLevel < 0 || NSUInteger(targetLevel) >= target->mipmapLevelCount())
        return;
    const bool havePipeline = PrepareFinalBlit(target);
    StrongRef<MTLTexture> view(source);
    // The shader declares a plain 2D texture and its sampler uses no mip filter, so it reads level
    // 0 only. Any other slice, level or type therefore needs a 2D view. For face 3, level 2 of a
    // cube, the view covers levels {2, 1} and slices {3, 1}.
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != MTLTextureType2D)
    {
        const MTLTextureType type = source->textureType();
        if (type != MTLTextureType2D && type != MTLTextureType2DArray && type != MTLTextureTypeCube)
            return;
        if (NSUInteger(sourceLevel) >= source->mipmapLevelCount() ||
            NSUInteger(sourceSlice) >= GetMetalTextureSliceCount(source))
            return;
        MTLTexture* made = source->newTextureViewWithPixelFormat(source->pixelFormat(), MTLTextureType2D,
                                                                 NSRange{NSUInteger(sourceLevel), 1},
                                                                 NSRange{NSUInteger(sourceSlice), 1});
        if (made == nullptr)
            return;
        view = StrongRef<MTLTexture>::Adopt(made);
    }
    // Bad arguments and a failed view have already returned by now, so those cases leave the open
    // pass running. Metal allows one open encoder per command buffer, which is why it must end
    // before the blit's own encoder starts.
    m_Context.EndCurrentRenderPass(true);

    // Each level halves the size, but never below one pixel. A target 1024 wide is 128 wide at
    // level 3, while one 4 wide would shift to 0 and is raised to 1.
    const int32_t targetWidth = std::max(int32_t(target->width() >> targetLevel), 1);
    const int32_t targetHeight = std::max(int32_t(target->height() >> targetLevel), 1);
    RectInt rect{0, 0, targetWidth, targetHeight};
    bool letterboxed = false;
    if (fit)
    {
        // The view's size is already that of the chosen level, so no shift is needed for the
        // source. Bars exist as soon as the fitted rectangle differs from the full target in
        // position or size.
        rect = FitRectPreservingAspect(int32_t(view->width()), int32_t(view->height()), targetWidth, targetHeight);
        letterboxed = rect.x != 0 || rect.y != 0 || rect.width != targetWidth || rect.height != targetHeight;
    }
    StrongRef<MTLRenderPassDescriptor> pass(MTLRenderPassDescriptor::renderPassDescriptor());
    MTLRenderPassColorAttachmentDescriptor* color = pass->colorAttachments()->objectAtIndexedSubscript(0);
    color->setTexture(target);
    color->setSlice(NSUInteger(targetSlice));
    color->setLevel(NSUInteger(targetLevel));
    // Without bars the quad covers every pixel, so the old contents need not be loaded. With bars
    // the whole target is first cleared to opaque black, as load actions are not limited by the
    // viewport.
    color->setLoadAction(letterboxed ? MTLLoadActionClear : MTLLoadActionDontCare);
    color->setClearColor(MTLClearColor{0.0, 0.0, 0.0, 1.0});
    color->setStoreAction(MTLStoreActionStore);
    MTLCommandBuffer* commandBuffer = m_Context.GetCommandBuffer(true);
    if (commandBuffer == nullptr)
        return;
    // This encoder is made directly on the command buffer and not through the context, so it has
    // to be ended here by hand before anything else can encode.
    StrongRef<MTLRenderCommandEncoder> encoder(commandBuffer->renderCommandEncoderWithDescriptor(pass.get()));
    if (!encoder)
        return;
    if (havePipeline)
    {
        // The quad always spans the full clip space, and the viewport alone shrinks it into the
        // fitted rectangle. When there are no bars, the encoder's default viewport already covers
        // the target.
        if (letterboxed)
            encoder->setViewport(MTLViewport{double(rect.x), double(rect.y), double(rect.width),
                                             double(rect.height), 0.0, 1.0});
        encoder->setRenderPipelineState(m_FinalBlit.pipeline.get());
        encoder->setCullMode(MTLCullModeNone);
        encoder->setVertexBuffer(m_FinalBlit.vertices.get(), 0, 0);
        encoder->setFragmentTexture(view.get(), 0);
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, m_FinalBlit.indices.get(), 0);
    }
    encoder->endEncoding();
    // What the engine bound reaches the next encoder again.
    m_Context.GetState().lastPipeline = nullptr;
}
