// Metal render pipeline states: the descriptors built from pipeline keys (blending, alpha to coverage, vertex
// layouts, tessellation), their messages, one creation per key, and a pass change that takes another state.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"

namespace
{
// Builds pipeline keys by hand and compares the descriptors made from them with the expected Metal
// state. Formats turns attachment formats into the index a key holds, Key fills in the programs
// and defaults, and Build creates the state and returns its descriptor. Build uses the vertex
// program of the latest Key call, so the two must be paired. The last two tests leave Build aside:
// one asks a program twice for the same failing key, the other draws in passes of different
// formats and records which states are set.
constexpr const char* kColorVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn
{
    float3 position [[attribute(0)]];
    uchar4 color [[attribute(3)]];
};
vertex float4 colorVertex(VertexIn in [[stage_in]])
{
    return float4(in.position, 1.0);
}
)";

// Only the inputs matter here. A control point holds 8 and then 4 bytes, so its used size of 12
// differs from its stride of 16, and the patch has no data besides its control points.
constexpr const char* kStridePatchSource = R"(
#include <metal_stdlib>
using namespace metal;
struct ControlPoint
{
    float2 position [[attribute(0)]];
    float color [[attribute(1)]];
};
struct PatchIn
{
    patch_control_point<ControlPoint> points;
};
[[patch(triangle, 3)]] vertex float4 patchVertex(PatchIn in [[stage_in]])
{
    return float4(0.0);
}
)";

// Helpers that produce valid keys with few arguments; a test then changes just the fields it is
// about. They share one fragment program and remember the vertex program last used in a key.
class MetalPipelineTest : public MetalDrawTest
{
protected:
    // A key carries only the serial of its program, while creating the state needs the program
    // itself. Key stores it here for Build; it is not owned.
    GpuProgramMetal* m_KeyVertex = nullptr;
    // Registers a set of attachment formats with the device and returns its index, the form in
    // which a key refers to formats and sample count.
    uint16_t Formats(const std::vector<MTLPixelFormat>& colors, uint8_t samples = 1,
                     MTLPixelFormat depth = MTLPixelFormatInvalid)
    {
        MetalAttachmentFormatKey key;
        // Clears padding and unused colour entries too, so that equal format sets are equal byte
        // for byte.
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        uint8_t count = 0;
        // The list must fit the key's colour array. An invalid format, value 0, still takes its
        // place, so the attachments after it keep their indices.
        for (MTLPixelFormat color : colors)
            key.colorFormats[count++] = uint16_t(color);
        key.colorCount = count;
        key.sampleCount = samples;
        key.depthFormat = uint16_t(depth);
        return Metal().GetAttachmentFormatIndex(key);
    }
    // Starts from the defaults of Make and sets programs, blending and formats; the declaration
    // stays for the caller to set. Each call replaces the program that Build will use.
    metal::PipeKey Key(GpuProgramMetal* vertex, uint16_t formats, const BlendStateDesc* blend = nullptr)
    {
        metal::PipeKey key = metal::PipeKey::Make();
        key.vertexProgram = vertex->GetSerial();
        key.fragmentProgram = Fragment()->GetSerial();
        m_KeyVertex = vertex;
        key.blend = blend;
        key.remap = kMetalNoRemapKey;
        key.formatSetIndex = formats;
        // A stride byte of 0xFF marks a stream as unused, so a key has no vertex streams until a
        // test sets one. Zero would not do: it means a stream of constant data.
        std::memset(key.strides, 0xFF, sizeof(key.strides));
        return key;
    }
    GpuProgramMetal* Fragment()
    {
        // Made on first use and kept, so all keys of a test name the same fragment serial.
        if (m_Fragment == nullptr)
            m_Fragment = MakeFragmentProgram();
        return m_Fragment;
    }
    // Gets the state from the device's state cache, as keys refer to a blend state by pointer. The
    // second entry is stored even when separate is false, which lets a test show that it is then
    // ignored.
    const BlendStateDesc* Blend(const RenderTargetBlendDesc& entry, bool separate = false, bool alphaToCoverage = false,
                                const RenderTargetBlendDesc* second = nullptr)
    {
        BlendStateDesc desc = BlendStateDesc::Default();
        desc.targets[0] = entry;
        if (second != nullptr)
            desc.targets[1] = *second;
        desc.separateMRTBlend = separate ? 1 : 0;
        desc.alphaToCoverage = alphaToCoverage ? 1 : 0;
        return Metal().GetStateCaches()->CreateBlendState(desc);
    }
    // The descriptor of a new pipeline state of the last key's programs; the state is released.
    StrongRef<MTLRenderPipelineDescriptor> Build(const metal::PipeKey& key)
    {
        // Creates the state directly, not through the program's lookup by key, so each call really
        // builds a descriptor.
        StrongRef<MTLRenderPipelineState> state =
            StrongRef<MTLRenderPipelineState>::Adopt(CreateRenderPipelineState(key, m_KeyVertex, Fragment()));
        // A failed creation gives an empty reference; callers assert on it before they read the
        // descriptor.
        if (!state)
            return StrongRef<MTLRenderPipelineDescriptor>();
        // Unlike Adopt, this constructor takes a reference of its own, which keeps the descriptor
        // alive after the state is released on return. The cast is needed because the reference
        // type holds a non-const pointer.
        return StrongRef<MTLRenderPipelineDescriptor>(const_cast<MTLRenderPipelineDescriptor*>(&state->Descriptor()));
    }
};

// The first value is the write mask and the second the source RGB factor, where 1 gives one and 5
// source alpha. The sixth and seventh are the RGB and alpha operations.
const RenderTargetBlendDesc kNoBlend = {0x0F, 1, 0, 1, 0, 0, 0, 0};
// Differs from the entry above only in its mask; leaving out alpha is enough to turn blending on.
const RenderTargetBlendDesc kNoBlendRGB = {0x07, 1, 0, 1, 0, 0, 0, 0};
const RenderTargetBlendDesc kAlphaBlend = {0x0F, 5, 10, 1, 10, 0, 0, 0};
// Operation 7 comes out as add and 4 as max, so one entry covers both a value that falls back to
// add and one that maps to another operation.
const RenderTargetBlendDesc kOddOperations = {0x0F, 5, 10, 1, 10, 7, 4, 0};

TEST_F(MetalPipelineTest, BlendingAndCoverageFollowTheKeysBlendStateAndFormats)
{
    GpuProgramMetal* vertex = MakeVertexProgram();
    struct Case
    {
        const char* name;
        std::vector<MTLPixelFormat> colors;
        uint8_t samples;
        const BlendStateDesc* blend;
        // Per attachment: blending on, write mask, source RGB factor, RGB operation, alpha operation.
        std::vector<std::tuple<bool, uint32_t, MTLBlendFactor, MTLBlendOperation, MTLBlendOperation>> attachments;
        bool alphaToCoverage;
    };
    const auto on = [](uint32_t mask, MTLBlendFactor source, MTLBlendOperation rgb = MTLBlendOperationAdd,
                       MTLBlendOperation alpha = MTLBlendOperationAdd)
    { return std::make_tuple(true, mask, source, rgb, alpha); };
    // These are the values a Metal attachment descriptor starts with, so an attachment without
    // blending must look untouched.
    const auto off = std::make_tuple(false, uint32_t(MTLColorWriteMaskAll), MTLBlendFactorOne, MTLBlendOperationAdd,
                                     MTLBlendOperationAdd);
    // Coverage needs both the blend state's flag and more than one sample; the two cases with the
    // flag differ only in sample count. In the case with an invalid format, attachment 1 must
    // still blend, which shows that skipping attachment 0 does not shift the others.
    const std::vector<Case> cases = {
        {"no-blending entry", {MTLPixelFormatRGBA8Unorm}, 1, Blend(kNoBlend), {off}, false},
        {"mask 0x07 blends", {MTLPixelFormatRGBA8Unorm}, 1, Blend(kNoBlendRGB), {on(0x07, MTLBlendFactorOne)}, false},
        {"operations 7 and 4: add and max",
         {MTLPixelFormatRGBA8Unorm},
         1,
         Blend(kOddOperations),
         {on(0x0F, MTLBlendFactorSourceAlpha, MTLBlendOperationAdd, MTLBlendOperationMax)},
         false},
        {"one sample never covers", {MTLPixelFormatRGBA8Unorm}, 1, Blend(kNoBlend, false, true), {off}, false},
        {"four samples cover", {MTLPixelFormatRGBA8Unorm}, 4, Blend(kNoBlend, false, true), {off}, true},
        {"format 0 gets no blending",
         {MTLPixelFormatInvalid, MTLPixelFormatRGBA8Unorm},
         1,
         Blend(kAlphaBlend),
         {off, on(0x0F, MTLBlendFactorSourceAlpha)},
         false},
        {"without the per-target flag entry 0 serves all",
         {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm},
         1,
         Blend(kAlphaBlend, false, false, &kNoBlend),
         {on(0x0F, MTLBlendFactorSourceAlpha), on(0x0F, MTLBlendFactorSourceAlpha)},
         false},
        {"with it each its own",
         {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm},
         1,
         Blend(kAlphaBlend, true, false, &kNoBlend),
         {on(0x0F, MTLBlendFactorSourceAlpha), off},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Key runs first, as the argument of Build, and so sets the vertex program Build reads.
        StrongRef<MTLRenderPipelineDescriptor> descriptor = Build(Key(vertex, Formats(c.colors, c.samples), c.blend));
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(c.alphaToCoverage, descriptor->alphaToCoverageEnabled());
        for (size_t i = 0; i < c.attachments.size(); ++i)
        {
            SCOPED_TRACE(i);
            const MTLRenderPipelineColorAttachmentDescriptor* attachment =
                descriptor->colorAttachments()->objectAtIndexedSubscript(i);
            EXPECT_EQ(std::get<0>(c.attachments[i]), attachment->blendingEnabled());
            EXPECT_EQ(std::get<1>(c.attachments[i]), uint32_t(attachment->writeMask()));
            EXPECT_EQ(std::get<2>(c.attachments[i]), attachment->sourceRGBBlendFactor());
            EXPECT_EQ(std::get<3>(c.attachments[i]), attachment->rgbBlendOperation());
            EXPECT_EQ(std::get<4>(c.attachments[i]), attachment->alphaBlendOperation());
        }
    }
    // A format that cannot blend: the message, and the pipeline without blending.
    LogCapture capture;
    StrongRef<MTLRenderPipelineDescriptor> integer =
        Build(Key(vertex, Formats({MTLPixelFormatRGBA8Uint}), Blend(kAlphaBlend)));
    ASSERT_TRUE(integer);
    // The key asks for alpha blending, but integer formats cannot blend, so the attachment ends up
    // with it off instead of the creation failing.
    EXPECT_FALSE(integer->colorAttachments()->objectAtIndexedSubscript(0)->blendingEnabled());
    // The format appears as its number, 73 here; the newline in the search text makes sure the
    // number ends there.
    EXPECT_NE(std::string::npos, capture.Console().find("Metal: Blending not supported for format " +
                                                        std::to_string(int(MTLPixelFormatRGBA8Uint)) + "\n"));
}

TEST_F(MetalPipelineTest, VertexLayoutsComeFromTheDeclarationTheKeysStridesOrTheFunction)
{
    // Position (3 floats at 0) and colour (four 8-bit values at 12) of stream 0.
    GpuProgramMetal* vertex = static_cast<GpuProgramMetal*>(MakeProgram(
        kGpuProgramMetalVS, MakeMetalProgramBlob("colorVertex", kColorVertexSource), (1u << 0) | (1u << 3)));
    VertexChannelsInfo channels;
    std::memset(static_cast<void*>(&channels), 0, sizeof(channels));
    // The channel index is also the attribute index in the shader: 0 for position and 3 for
    // colour, the same two bits set in the program's input mask. Each entry gives stream, offset,
    // format and number of components.
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[3] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
    const VertexDeclarationMetal* declaration =
        static_cast<const VertexDeclarationMetal*>(Device().CreateVertexDeclaration(channels));
    struct Case
    {
        const char* name;
        uint8_t strideByte;
        NSUInteger stride;
        MTLVertexStepFunction step;
        bool layout;
    };
    // Position ends at 0 + 12 = 12 and colour at 12 + 4 = 16, so a stride byte of 0 gives a stride
    // of 16 with the constant step. A stride byte of 24 is used as it stands, though it is larger
    // than the data.
    const Case cases[] = {
        {"stride from the key", 24, 24, MTLVertexStepFunctionPerVertex, true},
        {"constant: the largest channel end", 0, 16, MTLVertexStepFunctionConstant, true},
    };
    const uint16_t formats = Formats({MTLPixelFormatRGBA8Unorm});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        metal::PipeKey key = Key(vertex, formats);
        key.declaration = declaration;
        // Stream n is bound at buffer 2 + n, which is why stream 0 shows up below as buffer index
        // 2 and as layout 2.
        key.firstVertexBuffer = 2;
        key.strides[0] = c.strideByte;
        StrongRef<MTLRenderPipelineDescriptor> descriptor = Build(key);
        ASSERT_TRUE(descriptor);
        const MTLVertexDescriptor* layout = descriptor->vertexDescriptor();
        EXPECT_EQ(MTLVertexFormatFloat3, layout->attributes()->Made(0)->format());
        EXPECT_EQ(MTLVertexFormatUChar4Normalized, layout->attributes()->Made(3)->format());
        EXPECT_EQ(12u, layout->attributes()->Made(3)->offset());
        EXPECT_EQ(2u, layout->attributes()->Made(3)->bufferIndex());
        const MTLVertexBufferLayoutDescriptor* stream = layout->layouts()->Made(2);
        // Made answers null where no layout was set, so this guards the reads that follow.
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(c.stride, stream->stride());
        EXPECT_EQ(c.step, stream->stepFunction());
    }
    // A stream the key marks unused gets no layout even though channels point at it.
    metal::PipeKey unused = Key(vertex, formats);
    unused.declaration = declaration;
    // The stride bytes are still 0xFF from Key; only the declaration was added.
    StrongRef<MTLRenderPipelineDescriptor> withoutLayout = Build(unused);
    ASSERT_TRUE(withoutLayout);
    EXPECT_EQ(nullptr, withoutLayout->vertexDescriptor()->layouts()->Made(0));
    // The attribute is described all the same, so just the layout depends on the key's stride.
    EXPECT_NE(nullptr, withoutLayout->vertexDescriptor()->attributes()->Made(0));
    // Without a declaration the function's inputs read constants from buffer 0.
    StrongRef<MTLRenderPipelineDescriptor> procedural = Build(Key(vertex, formats));
    ASSERT_TRUE(procedural);
    const MTLVertexDescriptor* constant = procedural->vertexDescriptor();
    EXPECT_EQ(MTLVertexFormatFloat3, constant->attributes()->Made(0)->format());
    EXPECT_EQ(16u, constant->layouts()->Made(0)->stride());
    // With the constant step all vertices read the same data, so the buffer need not grow with the
    // vertex count.
    EXPECT_EQ(MTLVertexStepFunctionConstant, constant->layouts()->Made(0)->stepFunction());
}

TEST_F(MetalPipelineTest, TessellatedKeysLayOutControlPointsAndCapTheFactor)
{
    GpuProgramMetal* vertex = static_cast<GpuProgramMetal*>(
        MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("patchVertex", kStridePatchSource, 2, 64, 0)));
    // The program keeps the blob's 64; the cap of 16 checked below applies only to the descriptor.
    ASSERT_EQ(64, vertex->maxTessellationFactor);
    metal::PipeKey key = Key(vertex, Formats({MTLPixelFormatRGBA8Unorm}));
    // Flag 1 makes the key a tessellated one, so the layout is built for control points and not
    // for vertices.
    key.flags = 1;
    // The control points are bound at buffer 1, and both attributes and the layout must agree on
    // that index.
    key.firstVertexBuffer = 1;
    StrongRef<MTLRenderPipelineDescriptor> descriptor = Build(key);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(16u, descriptor->maxTessellationFactor());
    const MTLVertexDescriptor* layout = descriptor->vertexDescriptor();
    EXPECT_EQ(0u, layout->attributes()->Made(0)->offset());
    // 8 and 4 bytes: the second at 8, the stride rounded to the largest.
    EXPECT_EQ(8u, layout->attributes()->Made(1)->offset());
    EXPECT_EQ(1u, layout->attributes()->Made(1)->bufferIndex());
    // The second field ends at 8 + 4 = 12; rounded up to a multiple of 8 that is 16.
    EXPECT_EQ(16u, layout->layouts()->Made(1)->stride());
    EXPECT_EQ(MTLVertexStepFunctionPerPatchControlPoint, layout->layouts()->Made(1)->stepFunction());
    // Building the pipeline also writes the strides to the program, so they are read after Build.
    // The patch data stride is 0 because the patch holds control points only.
    EXPECT_EQ(16u, vertex->controlPointStride);
    EXPECT_EQ(0u, vertex->patchDataStride);
}

TEST_F(MetalPipelineTest, AFailedCreationIsReportedOnceAndNotRetriedForItsKey)
{
    // The vertex function reads attribute 3, which a declaration of position only leaves out.
    GpuProgramMetal* vertex = static_cast<GpuProgramMetal*>(
        MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("colorVertex", kColorVertexSource), 1u));
    // The name is part of the error message searched for below.
    vertex->SetName("Hidden/Broken");
    metal::PipeKey key = Key(vertex, Formats({MTLPixelFormatRGBA8Unorm}));
    key.declaration = static_cast<const VertexDeclarationMetal*>(PositionDeclaration());
    // Three floats of four bytes. With a valid stride for the stream, the missing colour attribute
    // is what makes the creation fail.
    key.strides[0] = 12;
    LogCapture capture;
    // Only pipeline creations are recorded, so the number of calls equals the number of attempts.
    MetalRecording recording(MTLRecorder::Selectors({"newRenderPipelineStateWithDescriptor:error:"}));
    EXPECT_EQ(nullptr, vertex->GetPipelineState(key, Fragment()));
    // The second null comes from the result stored for the key. Without that, a broken shader
    // would be built again for each draw.
    EXPECT_EQ(nullptr, vertex->GetPipelineState(key, Fragment()));
    EXPECT_EQ(1u, MTLRecorder::Calls().size());
    // The text after the colon comes from the layer's own error and is left out of the comparison.
    EXPECT_NE(std::string::npos, capture.Console().find("Metal: Error creating pipeline state (Hidden/Broken): "));
}

TEST_F(MetalPipelineTest, APassOfOtherFormatsDrawsWithAnotherPipelineState)
{
    GfxBuffer* triangle = Triangle();
    // Same size as the fixture's target but another colour format, so the format set is what
    // changes between the passes.
    RenderSurfaceMetal* half = m_Env->MakeColorSurface(MTLPixelFormatRGBA16Float, 4, 4);
    SetDrawPrograms({1, 0, 0, 1}, {1, 0, 0, 1});
    // Starts before the first draw, so that the state set by each of the three draws is seen.
    MetalRecording recording(MTLRecorder::Selectors({"setRenderPipelineState:"}));
    Draw(triangle);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(half));
    Draw(triangle);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    Draw(triangle);
    const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
    // Changing the target starts another pass with a new encoder, which has no state yet, so the
    // pipeline is set again even for the format seen before.
    ASSERT_EQ(3u, calls.size());
    EXPECT_NE(calls[0].arguments[0].integer, calls[1].arguments[0].integer);
    // Back on the first format the draw finds the first state again and does not create a third.
    EXPECT_EQ(calls[0].arguments[0].integer, calls[2].arguments[0].integer);
    // The draws are only encoded until the frame runs; the count is read afterwards.
    RunFrame();
    EXPECT_EQ(3u, DrawCount());
}
} // namespace
