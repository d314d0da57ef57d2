// The Metal draw path: draws without a pipeline state dropped with the pass left open, instance counts, state
// sent only where and when it must be, indirect draws with and without GPU arguments, statistics by topology,
// and dynamic geometry drawn from the vertices written into scratch memory.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

namespace
{
const std::array<float, 4> kWhite = {1, 1, 1, 1};

MTLDeviceFacts WithoutIndirectDraws()
{
    // Only the feature sets differ from the default facts. The indirect draw test relies on a
    // device with just these sets making DrawBuffersIndirect read its arguments on the CPU.
    MTLDeviceFacts facts;
    facts.featureSets = {0, 1, 2, 3};
    return facts;
}

// The integer arguments of each recorded call, in order.
std::vector<std::vector<int64_t>> Arguments(const std::vector<MTLRecordedCall>& calls)
{
    // Arguments of other kinds, such as ranges and sizes, are left out, so a position in an inner
    // list is not always the argument's position in the call. A call without integers still adds
    // an empty list, which keeps the outer index equal to the call's index.
    std::vector<std::vector<int64_t>> all;
    for (const MTLRecordedCall& call : calls)
    {
        std::vector<int64_t> values;
        for (const MTLRecordedValue& value : call.arguments)
            if (value.kind == MTLRecordedValue::kInteger)
                values.push_back(value.integer);
        all.push_back(values);
    }
    return all;
}

TEST_F(MetalDrawTest, ADrawWithoutAPipelineStateIsDroppedAndThePassStaysOpen)
{
    GfxBuffer* triangle = Triangle();
    SetDrawPrograms(kWhite, kWhite);
    Draw(triangle);
    ASSERT_TRUE(Context().IsRenderEncoderOpen());
    // The encoder is remembered so that the test can tell a pass left open from one that was ended
    // and opened again. Both would look open afterwards, but the second would have lost what the
    // first draw had set.
    MTLRenderCommandEncoder* encoder = Context().GetRenderEncoder();
    LogCapture capture;
    // The blob names an entry function that its source does not contain, so no pipeline state can
    // be made from it.
    GpuProgram* broken = MakeProgram(kGpuProgramMetalFS, MakeMetalProgramBlob("missing", kMetalDrawFragmentSource));
    SetPrograms(m_Vertex, m_VertexLayout, {}, broken, nullptr, {});
    Draw(triangle);
    EXPECT_EQ(encoder, Context().GetRenderEncoder());
    SetDrawPrograms(kWhite, kWhite);
    Draw(triangle);
    RunFrame();
    // The first and third draws ran. The third also shows that a dropped draw does not keep later
    // draws with working programs from being encoded.
    EXPECT_EQ(2u, DrawCount());
}

TEST_F(MetalDrawTest, InstanceCountsOfZeroDrawOneInstance)
{
    GfxBuffer* triangle = Triangle();
    SetDrawPrograms(kWhite, kWhite);
    MetalRecording recording(MTLRecorder::Selectors({"drawPrimitives:vertexStart:vertexCount:instanceCount:"}));
    Draw(triangle, 3, 0);
    Draw(triangle, 3, 5);
    // The integers are primitive type, first vertex, vertex count and instance count. The 0 passed
    // in the range reaches Metal as 1, while 5 goes through unchanged.
    const std::vector<std::vector<int64_t>> expected = {{MTLPrimitiveTypeTriangle, 0, 3, 1},
                                                        {MTLPrimitiveTypeTriangle, 0, 3, 5}};
    EXPECT_EQ(expected, Arguments(MTLRecorder::Calls()));
}

TEST_F(MetalDrawTest, DepthStencilStateIsSetOnlyOnPassesWithDepthAndStateIsSentAgainAfterInvalidation)
{
    GfxBuffer* triangle = Triangle();
    const GfxDepthState depth = {1, 4};
    const GfxRasterState raster = {2, 0, 0.0f, 1};
    Device().SetDepthState(Device().CreateDepthState(depth));
    Device().SetRasterState(Device().CreateRasterState(raster));
    SetDrawPrograms(kWhite, kWhite);
    // The order matters: the lists are compared as a whole, so this is also the order in which a
    // draw must send its state.
    const std::vector<std::string> state = {
        "setRenderPipelineState:", "setDepthStencilState:", "setStencilReferenceValue:", "setCullMode:"};
    {
        MetalRecording recording(MTLRecorder::Selectors(state));
        Draw(triangle);
        Draw(triangle);
        // Once per encoder, and no depth-stencil state without a depth texture.
        EXPECT_EQ((std::vector<std::string>{"setRenderPipelineState:", "setStencilReferenceValue:", "setCullMode:"}),
                  MTLRecorder::Selectors());
    }
    // Adding a depth surface starts a new pass, and its encoder has none of the state yet. All
    // four calls are therefore expected again, now with the depth-stencil state among them.
    RenderSurfaceMetalDepth* depthSurface = m_Env->MakeDepthSurface(4, 4);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target, depthSurface));
    {
        MetalRecording recording(MTLRecorder::Selectors(state));
        Draw(triangle);
        EXPECT_EQ(state, MTLRecorder::Selectors());
        // The encoder stays the same here, so only forgetting what was already sent can make the
        // next draw repeat it. Without the invalidation the second draw would record nothing, as
        // in the block above.
        Device().InvalidateState();
        Draw(triangle);
        const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
        // The first draw on this pass made four calls and the draw after the invalidation four
        // more, so indices 4 to 7 belong to the second draw.
        ASSERT_EQ(8u, calls.size());
        EXPECT_EQ(state, std::vector<std::string>(
                             {calls[4].selector, calls[5].selector, calls[6].selector, calls[7].selector}));
        // The reference after the invalidation is -1, sent as an unsigned 32-bit value. The cast
        // goes through uint32_t first so that 4294967295 is compared, not a sign-extended -1.
        EXPECT_EQ(int64_t(uint32_t(-1)), calls[6].arguments[0].integer);
    }
    RunFrame();
}

TEST_F(MetalDrawTest, IndirectDrawsReadTheirArgumentsOnTheCPUWithoutIndirectSupport)
{
    struct Case
    {
        const char* name;
        MTLDeviceFacts facts;
        uint32_t offset;
        std::vector<std::string> selectors;
    };
    // With offset 24, only 8 of the 32 argument bytes remain, while a direct draw's arguments take
    // four words, 16 bytes. The draw must be dropped before the CPU reads past the end, so no
    // selector is expected.
    const std::vector<Case> cases = {
        {"GPU arguments",
         MTLDeviceFacts(),
         0,
         {"drawPrimitives:indirectBuffer:indirectBufferOffset:",
          "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:"}},
        {"CPU arguments",
         WithoutIndirectDraws(),
         0,
         {"drawPrimitives:vertexStart:vertexCount:instanceCount:",
          "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:"}},
        // Arguments that do not lie inside their buffer drop the direct draw; the indexed procedural draw
        // still goes to the GPU, which Metal checks.
        {"CPU arguments past the buffer", WithoutIndirectDraws(), 24, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Device facts are fixed when the environment is made, so each case gets a new device.
        // Start first releases what the previous one owned, since buffers and programs cannot be
        // deleted through another device.
        Start(c.facts);
        GfxBuffer* triangle = Triangle();
        // Vertex (or index) count 3, one instance, first vertex 0; the indexed form reads five words.
        const uint32_t words[8] = {3, 1, 0, 0, 0, 0, 0, 0};
        GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetStructured, words, sizeof(words), 4, kGfxBufferUsageDynamic);
        const uint16_t indices[4] = {0, 1, 2, 0};
        GfxBuffer* indexBuffer = MakeBuffer(kGfxBufferTargetIndex, indices, sizeof(indices), 2);
        SetDrawPrograms(kWhite, kWhite);
        // All three forms are recorded in every case, not just the expected ones, so a draw that
        // takes the wrong path appears as an extra or different selector.
        std::vector<std::string> selectors = {"drawPrimitives:indirectBuffer:indirectBufferOffset:",
                                              "drawPrimitives:vertexStart:vertexCount:instanceCount:",
                                              "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:"
                                              "indirectBuffer:indirectBufferOffset:"};
        MetalRecording recording(MTLRecorder::Selectors(selectors));
        const uint32_t stride = 12;
        const GfxIndirectDrawArgs indirect = {0, arguments, c.offset};
        Device().DrawBuffersIndirect(nullptr, &triangle, &stride, 1, indirect, PositionDeclaration());
        if (c.offset == 0)
            Device().DrawProceduralIndexedIndirect(indexBuffer, 0, arguments, 0);
        EXPECT_EQ(c.selectors, MTLRecorder::Selectors());
        // Only the CPU case has the direct form as its first selector. Its call must carry the
        // values from the argument words: count 3, one instance, first vertex 0.
        if (c.selectors.size() > 1 && c.selectors[0].find("vertexStart") != std::string::npos)
        {
            EXPECT_EQ((std::vector<int64_t>{MTLPrimitiveTypeTriangle, 0, 3, 1}), Arguments(MTLRecorder::Calls())[0]);
        }
        RunFrame();
        // Release also clears the fixture's cached programs, so SetDrawPrograms makes new ones on
        // the next device and does not set those of a device that is gone.
        Release();
    }
}

TEST_F(MetalDrawTest, StatisticsCountPrimitivesByTopology)
{
    struct Case
    {
        uint32_t topology, vertices;
        int32_t primitives;
    };
    // Each row is topology, vertices and the primitives of one instance. Strips lose their first
    // vertices: 6 vertices make 4 triangles, and 1 vertex makes 0, not a negative count. In
    // topology 2 every four vertices make two triangles, so 8 and 10 both give 4 and the two left
    // over are ignored. Topologies 3, 4 and 5 give 6 / 2, 5 - 1 and 7.
    const Case cases[] = {{0, 9, 3}, {1, 6, 4}, {1, 1, 0}, {2, 8, 4}, {2, 10, 4}, {3, 6, 3}, {4, 5, 4}, {5, 7, 7}};
    // 30 floats are ten float3 positions, enough for the longest case, which draws 10 vertices.
    std::vector<float> positions(30, 0.0f);
    GfxBuffer* vertices = MakeBuffer(kGfxBufferTargetVertex, positions.data(), uint32_t(positions.size() * 4), 12);
    SetDrawPrograms(kWhite, kWhite);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.topology);
        // The counters add up over the frame, so they are reset before each draw to keep one case
        // from adding to the next.
        Device().ResetFrameStats();
        Draw(vertices, c.vertices, 2, c.topology);
        const GfxDrawStats& stats = Device().GetFrameStats().GetDrawStats();
        EXPECT_EQ(1, stats.drawCalls);
        EXPECT_EQ(1, stats.batches);
        // Two instances double the primitives and vertices but count as one draw call and one
        // batch. Six vertices of topology 1 give 8 primitives and 12 vertices.
        EXPECT_EQ(2 * c.primitives, stats.primitives);
        EXPECT_EQ(2 * int32_t(c.vertices), stats.vertices);
    }
}

TEST_F(MetalDrawTest, DynamicGeometryChunksDrawTheVerticesWrittenForThem)
{
    DynamicVBO* vbo = Device().GetDynamicVBO();
    ASSERT_NE(nullptr, vbo);
    SetDrawPrograms(kWhite, kWhite);
    std::vector<uint64_t> expected;
    for (int chunk = 0; chunk < 3; ++chunk)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo->GetChunk(12, 3, 0, 0, kDynamicVBOTriangles, &vertices, &indices));
        float positions[9];
        for (int i = 0; i < 9; ++i)
            positions[i] = float(chunk * 10 + i);
        std::memcpy(vertices, positions, sizeof(positions));
        expected.push_back(MTLExecution::DigestBytes(positions, sizeof(positions)));
        // The chunk is released with the number of vertices really written before it is drawn; the
        // draw then takes its range from the released chunk, as its parameters hold no counts.
        vbo->ReleaseChunk(3, 0);
        const DynamicVBOChunkDrawParams params = {PositionDeclaration(), 1, 1};
        vbo->DrawChunk(params);
    }
    // The frame is flushed only after the third chunk. If a later chunk reused the scratch memory
    // of an earlier one, the earlier draw would read the wrong positions and its digest would
    // differ.
    RunFrame();
    ASSERT_EQ(3u, DrawCount());
    for (size_t draw = 0; draw < 3; ++draw)
        EXPECT_EQ(expected[draw], DigestOf(draw, "vertex layout", 1)) << draw;
}
} // namespace

namespace
{
// The per-draw matrix is at buffer 2 because Globals takes buffer 0 and the position stream
// follows it at buffer 1. The matrix is 64 bytes, the size of one item's constants in the batch.
constexpr const char* kBatchVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn
{
    float3 position [[attribute(0)]];
};
struct Globals
{
    float4x4 objectToWorld;
    float4 tint;
};
struct PerDraw
{
    float4x4 values;
};
vertex float4 batchVertex(VertexIn in [[stage_in]], constant Globals& globals [[buffer(0)]],
                          constant PerDraw& perDraw [[buffer(2)]])
{
    return perDraw.values * float4(in.position, 1.0);
}
)";

// Each item of a batch reads its own per-draw constants, laid out at 64-byte strides whatever their size.
TEST_F(MetalDrawTest, EachDrawOfABatchReadsItsOwnConstants)
{
    GfxBuffer* triangle = Triangle();
    const uint16_t triangleIndices[3] = {0, 1, 2};
    GfxBuffer* indices = MakeBuffer(kGfxBufferTargetIndex, triangleIndices, sizeof(triangleIndices), 2);
    GpuProgram* vertex = MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("batchVertex", kBatchVertexSource), 1u);
    GpuProgramMetal* fragment = MakeFragmentProgram();
    GpuProgramParameters* vertexLayout = MakeLayout("Globals", 80, 0, {{"_VertexTint", 64}});
    GpuProgramParameters* fragmentLayout = MakeLayout("TintBuffer", 16, 0, {{"_Tint", 0}});
    SetPrograms(vertex, vertexLayout, Block(*vertexLayout, {}), fragment, fragmentLayout, Block(*fragmentLayout, {}));
    constexpr int32_t kItems = 3;
    // Three items of 16 floats are packed one after another with values counting up from 1. Item 1
    // therefore owns 17 to 32, and a draw bound at another item's offset gives a different digest.
    std::vector<float> constants(kItems * 16);
    for (size_t i = 0; i < constants.size(); ++i)
        constants[i] = float(i + 1);
    GfxDrawBatchItem* items =
        static_cast<GfxDrawBatchItem*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GfxDrawBatchItem) * kItems, 8));
    // Only the first item moves on to a geometry. The other two keep using it, which is why the
    // batch needs a single geometry entry for three items.
    for (int32_t i = 0; i < kItems; ++i)
        items[i] = GfxDrawBatchItem{nullptr, uint8_t(i == 0 ? kGfxBatchItemNextGeometry : 0), 1, 0, 0};
    // There is one range per item, each with 3 indices, 3 vertices and one instance.
    const DrawRange ranges[kItems] = {{0, 0, 3, 0, 0, 3, 1}, {0, 0, 3, 0, 0, 3, 1}, {0, 0, 3, 0, 0, 3, 1}};
    GfxDrawBatchGeometry geometry = {};
    geometry.indexBuffer = indices;
    geometry.streamCount = 1;
    geometry.streams[0] = triangle;
    geometry.strides[0] = 12;
    geometry.declaration = PositionDeclaration();
    GfxDrawBatch batch = {};
    batch.itemCount = kItems;
    batch.items = items;
    batch.ranges = ranges;
    batch.geometry = &geometry;
    batch.constants = reinterpret_cast<const uint8_t*>(constants.data());
    batch.constantSize = 64;
    // The vertex stage (bit 25) at buffer 2 (the nibble of stage 1).
    batch.constantBinding = (1u << 25) | (2u << 4);
    Device().DrawBuffersBatch(batch);
    RunFrame();
    ASSERT_EQ(size_t(kItems), DrawCount());
    std::vector<NSUInteger> offsets;
    size_t draw = 0;
    for (const MTLCommandDigest& digest : MTLExecution::Digests())
    {
        if (digest.selector.compare(0, 4, "draw") != 0)
            continue;
        SCOPED_TRACE(draw);
        // The range is looked up directly instead of through DigestOf because its offset is needed
        // as well as its digest.
        const MTLRangeDigest* range = digest.Find("vertex buffer", 2);
        ASSERT_NE(nullptr, range);
        EXPECT_EQ(MTLExecution::DigestBytes(constants.data() + draw * 16, 64), range->digest);
        offsets.push_back(range->offset);
        ++draw;
    }
    ASSERT_EQ(size_t(kItems), offsets.size());
    // The digests alone would also match if each item had its constants in an unrelated place. The
    // offsets show that they lie in one run: base, base + 64 and base + 128.
    EXPECT_EQ(offsets[0] + 64, offsets[1]);
    EXPECT_EQ(offsets[1] + 64, offsets[2]);
}
} // namespace

namespace
{
// The vertex function and the patch kernel share one source, so a single program blob supplies
// both. The kernel writes its factors to buffer 1, the index the test later looks for.
constexpr const char* kTessellatedSource = R"(
#include <metal_stdlib>
using namespace metal;
struct ControlPoint
{
    float3 position [[attribute(0)]];
};
struct PatchIn
{
    patch_control_point<ControlPoint> points;
};
struct Globals
{
    float4x4 objectToWorld;
    float4 tint;
};
[[patch(triangle, 3)]] vertex float4 tessVertex(PatchIn in [[stage_in]], constant Globals& globals [[buffer(0)]])
{
    return float4(0.0);
}
kernel void patchKernel(device float4* points [[buffer(0)]], device half* factors [[buffer(1)]],
                        constant uint& info [[buffer(2)]], uint index [[thread_position_in_grid]])
{
    factors[index] = 1.0;
}
)";

// A tessellated draw runs the patch kernel first, on the early command buffer, in the groups its patches and
// control points make, then draws the patches with the factors the kernel wrote.
TEST_F(MetalDrawTest, ATessellatedDrawDispatchesItsPatchKernelBeforeDrawingPatches)
{
    // 108 floats are 36 positions of 12 bytes, more than the 30 that are drawn.
    std::vector<float> positions(3 * 3 * 12, 0.0f);
    GfxBuffer* vertices = MakeBuffer(kGfxBufferTargetVertex, positions.data(), uint32_t(positions.size() * 4), 12);
    GpuProgram* vertex =
        MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("tessVertex", kTessellatedSource, 2, 0, 4), 1u);
    GpuProgramMetal* fragment = MakeFragmentProgram();
    GpuProgramParameters* vertexLayout = MakeLayout("Globals", 80, 0, {{"_VertexTint", 64}});
    GpuProgramParameters* fragmentLayout = MakeLayout("TintBuffer", 16, 0, {{"_Tint", 0}});
    SetPrograms(vertex, vertexLayout, Block(*vertexLayout, {}), fragment, fragmentLayout, Block(*fragmentLayout, {}));
    // SetPrograms passes just a vertex and a fragment program, so stage 3 can only be active
    // because of the tessellation that the vertex program brings with it.
    EXPECT_TRUE(Device().IsShaderActive(3));
    MetalRecording recording(MTLRecorder::Selectors(
        {"setBuffer:offset:atIndex:", "dispatchThreadgroups:threadsPerThreadgroup:",
         "setTessellationFactorBuffer:offset:instanceStride:",
         "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:",
         "enqueue", "commit"}));
    // 30 vertices: 10 patches of 3, two instances.
    Draw(vertices, 30, 2);
    RunFrame();
    const std::vector<MTLRecordedCall> dispatches = MTLRecorder::CallsTo("dispatchThreadgroups:threadsPerThreadgroup:");
    ASSERT_EQ(1u, dispatches.size());
    // (10 + 4 - 1) / 4 groups by 2 instances, of 4 x 3 threads.
    EXPECT_EQ((std::vector<double>{3, 2, 1}), dispatches[0].arguments[0].numbers);
    EXPECT_EQ((std::vector<double>{12, 1, 1}), dispatches[0].arguments[1].numbers);
    const std::vector<MTLRecordedCall> patches = MTLRecorder::CallsTo(
        "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:");
    ASSERT_EQ(1u, patches.size());
    EXPECT_EQ(3, patches[0].arguments[0].integer);
    // The patch count is 20, not 10: the two instances are drawn as 10 patches each in one run of
    // patches.
    EXPECT_EQ(20, patches[0].arguments[2].integer);
    // The factor buffer the kernel wrote (its buffer 1, after the control points) is the one the patches read.
    const std::vector<MTLRecordedCall> factors =
        MTLRecorder::CallsTo("setTessellationFactorBuffer:offset:instanceStride:");
    ASSERT_EQ(1u, factors.size());
    // A match needs the same buffer, the same offset and kernel index 1 in one call. Comparing the
    // buffer alone would not be enough, since the control points may lie in the same buffer at
    // another offset.
    bool kernelWroteIt = false;
    for (const MTLRecordedCall& call : MTLRecorder::CallsTo("setBuffer:offset:atIndex:"))
        kernelWroteIt |= call.arguments[0].integer == factors[0].arguments[0].integer &&
                         call.arguments[1].integer == factors[0].arguments[1].integer && call.arguments[2].integer == 1;
    EXPECT_TRUE(kernelWroteIt);
    // The kernel's command buffer was enqueued before the frame's, so it ran first.
    size_t dispatchAt = 0, drawAt = 0, at = 0;
    // Positions count from 1, and only dispatches and patch draws are counted, so 0 means that the
    // command never ran. With one of each, the dispatch gets 1 and the draw 2.
    for (const MTLCommandDigest& digest : MTLExecution::Digests())
    {
        if (digest.selector.rfind("dispatch", 0) == 0)
            dispatchAt = ++at;
        else if (digest.selector.rfind("drawPatches", 0) == 0)
            drawAt = ++at;
    }
    EXPECT_LT(dispatchAt, drawAt);
    // A dispatch that never ran would leave 0, which is also less than the draw's position, so the
    // comparison above needs this check beside it.
    EXPECT_NE(0u, dispatchAt);
}
} // namespace
