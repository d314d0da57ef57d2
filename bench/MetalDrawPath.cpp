// The Metal draw path on the Metal layer: 10,000 indexed draws of unchanged state through the device's
// DrawBuffers (pipeline key and lookup, depth and raster checks, draw-call info, stream binding, statistics)
// against the same encoder calls made straight on the layer (setVertexBuffer:offset:atIndex: and
// drawIndexedPrimitives:... per draw, the pipeline and constants set once). Both sides commit and wait for their
// command buffer each iteration, recording off, and must have run the same number of draws.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/MetalDeviceTestEnv.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace metaldrawbench
{
// Both benchmarks draw the triangle of one shared Scene: DeviceDrawBuffers through the device's
// programs and buffers, LayerEncoderCalls through a pipeline built from the same source and the
// MTLBuffers behind the same GfxBuffers. After each iteration RanDraws counts the draws the layer
// logged and empties the log. CountDraws then turns the sum into the counter on which the two
// sides must agree.
constexpr int64_t kDraws = 10000;

// Each stage reads its constants from buffer index 0, which leaves index 1 free for the baseline's
// vertex stream.
constexpr const char* kSource = R"(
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
vertex float4 benchVertex(VertexIn in [[stage_in]], constant Globals& globals [[buffer(0)]])
{
    return globals.objectToWorld * float4(in.position, 1.0);
}
fragment half4 benchFragment(constant float4& tint [[buffer(0)]])
{
    return half4(tint);
}
)";

// Packs one entry point for CreateGpuProgram: nine 32-bit words, the entry name, a zero byte, then
// the whole source without a terminator. Both programs carry the full source and differ in the
// name.
std::vector<uint8_t> Blob(const std::string& entry)
{
    std::vector<uint8_t> blob(36);
    const std::string source = kSource;
    // 36 is the size of these nine words and so the offset of the name, and the fourth word is the
    // offset of the source. For benchVertex, 11 characters long, that is 36 + 11 + 1 = 48; for
    // benchFragment it is 50.
    const uint32_t words[9] = {kMetalProgramMagic, 36, 2, 36 + uint32_t(entry.size()) + 1, 0, 0, 0, 0, 0};
    std::memcpy(blob.data(), words, sizeof(words));
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

// The device on the layer with two programs set, a triangle's vertices and indices and one colour target.
struct Scene
{
    MetalDeviceTestEnv* env = nullptr;
    RenderSurfaceMetal* target = nullptr;
    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    GpuProgramParameters vertexLayout, fragmentLayout;
    // PrepareValues fills these once during setup, and each iteration passes their data pointers
    // to the device, so they must not be resized between the two.
    dynamic_array<uint8_t> vertexBlock{kMemTempAlloc}, fragmentBlock{kMemTempAlloc};
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    StrongRef<MTLRenderPipelineState> pipeline; // the baseline's
    StrongRef<MTLBuffer> constants;             // the baseline's
};

GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t target, const void* data, uint32_t size, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.InitializeBuffer(buffer, data, 0);
    return buffer;
}

Scene& TheScene()
{
    // The lambda runs on the first call only, and later calls return the same pointer. Both
    // benchmarks call this ahead of their timed loops, so the setup is not measured.
    static Scene* scene = []
    {
        BringUpObjectModel();
        Scene* s = new Scene();
        s->env = new MetalDeviceTestEnv();
        GfxDeviceMetal& device = s->env->device();
        s->target = s->env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        GpuProgramCreationParameters creation;
        // The program takes channel 0 alone: bit 0 is set here, and the loop binds channel 0 to
        // attribute 0 and gives the other channels -1. This has to match the shader's single
        // attribute(0).
        creation.sourceMap = 1;
        for (int32_t i = 0; i < kVertexChannelCount; ++i)
            creation.channelBindings[i] = i == 0 ? 0 : -1;
        const std::vector<uint8_t> vertexBlob = Blob("benchVertex"), fragmentBlob = Blob("benchFragment");
        s->vertex = device.CreateGpuProgram(kGpuProgramMetalVS, vertexBlob.data(), vertexBlob.size(), creation);
        s->fragment = device.CreateGpuProgram(kGpuProgramMetalFS, fragmentBlob.data(), fragmentBlob.size(), creation);
        // Values with no property: zeros, written once per SetShaders.
        const int32_t globals = s->vertexLayout.AddConstantBuffer("Globals", 80, 0);
        // The 80 bytes are the shader's Globals: the float4x4 fills the first 64 and the float4
        // tint the last 16, hence the offset of 64 here.
        s->vertexLayout.AddVectorParam("_BenchVertexTint", 64, 0, kShaderParamFloat, 4, globals, -1, nullptr);
        s->vertexLayout.MakeReady();
        const int32_t tint = s->fragmentLayout.AddConstantBuffer("TintBuffer", 16, 0);
        s->fragmentLayout.AddVectorParam("_BenchTint", 0, 0, kShaderParamFloat, 4, tint, -1, nullptr);
        s->fragmentLayout.MakeReady();
        s->vertexLayout.PrepareValues(nullptr, nullptr, s->vertexBlock, 0, nullptr, nullptr);
        s->fragmentLayout.PrepareValues(nullptr, nullptr, s->fragmentBlock, 0, nullptr, nullptr);
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t triangle[3] = {0, 1, 2};
        s->vertices = MakeBuffer(device, kGfxBufferTargetVertex, positions, sizeof(positions), 12);
        s->indices = MakeBuffer(device, kGfxBufferTargetIndex, triangle, sizeof(triangle), 2);
        VertexChannelsInfo channels;
        // Clearing the whole structure first leaves the channels other than 0 with no components.
        // Channel 0 then gets three 32-bit floats, 12 bytes, which equals the stride of the vertex
        // buffer.
        std::memset(static_cast<void*>(&channels), 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        s->declaration = device.CreateVertexDeclaration(channels);

        MTLDevice* layer = s->env->layer().device();
        StrongRef<MTLLibrary> library =
            StrongRef<MTLLibrary>::Adopt(layer->newLibraryWithSource(kSource, nullptr, nullptr));
        // Metal calls whose names begin with new or alloc return an owned reference. Adopt takes
        // that reference over, so the StrongRef's release balances it; the two functions are
        // autoreleased because the descriptor keeps its own hold on them.
        StrongRef<MTLRenderPipelineDescriptor> descriptor =
            StrongRef<MTLRenderPipelineDescriptor>::Adopt(MTLRenderPipelineDescriptor::Allocate());
        descriptor->setVertexFunction(Autorelease(library->newFunctionWithName("benchVertex")));
        descriptor->setFragmentFunction(Autorelease(library->newFunctionWithName("benchFragment")));
        descriptor->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
        MTLVertexDescriptor* layout = MTLVertexDescriptor::vertexDescriptor();
        layout->attributes()->objectAtIndexedSubscript(0)->setFormat(MTLVertexFormatFloat3);
        // Index 1 because Globals already sits at vertex buffer index 0. The layout slot below and
        // the setVertexBuffer call in the draw loop must use the same index, and the stride of 12
        // is one packed float3.
        layout->attributes()->objectAtIndexedSubscript(0)->setBufferIndex(1);
        layout->layouts()->objectAtIndexedSubscript(1)->setStride(12);
        descriptor->setVertexDescriptor(layout);
        s->pipeline = StrongRef<MTLRenderPipelineState>::Adopt(
            layer->newRenderPipelineStateWithDescriptor(descriptor.get(), nullptr));
        // One buffer serves both stages in the baseline: 256 bytes cover the 80 of Globals and the
        // 16 of the fragment tint.
        s->constants = StrongRef<MTLBuffer>::Adopt(layer->newBufferWithLength(256, 0));
        return s;
    }();
    return *scene;
}

void CountDraws(benchmark::State& state, int64_t ran)
{
    // kAvgIterations divides the total by the iteration count: 50 iterations that ran 500,000
    // draws report 10,000. The comparison below is made on the undivided total, so one draw too
    // few or too many already fails the run.
    state.counters["draws/iteration"] = benchmark::Counter(double(ran), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kDraws);
    if (ran != int64_t(state.iterations()) * kDraws)
        state.SkipWithError("the layer did not run every draw");
}

// Counts the logged commands whose selector starts with "draw", so binding calls are left out.
// Call it only after the GPU work has finished, or draws still running could be missed.
int64_t RanDraws()
{
    int64_t count = 0;
    for (const MTLCommandDigest& digest : MTLExecution::Digests())
        count += digest.selector.compare(0, 4, "draw") == 0 ? 1 : 0;
    // Emptying the log makes the next call count its own iteration alone; otherwise earlier draws
    // would be added again.
    MTLExecution::ClearDigests();
    return count;
}

void DeviceDrawBuffers(benchmark::State& state)
{
    Scene& scene = TheScene();
    GfxDeviceMetal& device = scene.env->device();
    const uint32_t stride = 12;
    const DrawRange range = {0, 0, 3, 0, 0, 3, 1};
    int64_t ran = 0;
    for (auto _ : state)
    {
        // Target and shaders are set once an iteration, ahead of the draws, so the inner loop
        // repeats one call with the same arguments.
        device.SetRenderTargets(MetalDeviceTestEnv::Targets(scene.target));
        // The three arrays run in parallel: slot 1 is the vertex stage and slot 2 the fragment
        // stage. The slots without an initializer are null.
        GpuProgram* programs[6] = {nullptr, scene.vertex, scene.fragment};
        const GpuProgramParameters* layouts[6] = {nullptr, &scene.vertexLayout, &scene.fragmentLayout};
        const uint8_t* blocks[6] = {nullptr, scene.vertexBlock.data(), scene.fragmentBlock.data()};
        device.SetShadersThreadable(programs, layouts, blocks);
        for (int64_t i = 0; i < kDraws; ++i)
            device.DrawBuffers(scene.indices, 2, &scene.vertices, &stride, 1, &range, 1, scene.declaration);
        // The frame has to be submitted before the wait, and the wait has to end before RanDraws
        // reads the log.
        device.SubmitPresentFrame(0);
        MTLExecution::WaitUntilIdle();
        ran += RanDraws();
    }
    CountDraws(state, ran);
}
// Wall-clock time is used so that waiting for the command buffer counts too. It also adds
// "/real_time" to the benchmark's name, which the pair at the end of the file has to include.
BENCHMARK(DeviceDrawBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

void LayerEncoderCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    MTLTexture* texture = scene.target->mainTexture;
    MTLBuffer* vertices = static_cast<BufferMetal*>(scene.vertices)->GetMTLBuffer();
    MTLBuffer* indices = static_cast<BufferMetal*>(scene.indices)->GetMTLBuffer();
    // The device's buffer may start part way into its MTLBuffer, so its offset goes along with
    // every bind and draw.
    const NSUInteger vertexOffset = static_cast<BufferMetal*>(scene.vertices)->GetOffset();
    const NSUInteger indexOffset = static_cast<BufferMetal*>(scene.indices)->GetOffset();
    // The queue is owned here and is released after the loop.
    MTLCommandQueue* queue = scene.env->layer().device()->newCommandQueue();
    int64_t ran = 0;
    for (auto _ : state)
    {
        // The command buffer, pass descriptor and encoder are autoreleased. A pool for each
        // iteration frees them there instead of letting them pile up over the run.
        NSAutoreleasePool pool;
        MTLCommandBuffer* commandBuffer = queue->commandBuffer();
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        MTLRenderPassColorAttachmentDescriptor* color = pass->colorAttachments()->objectAtIndexedSubscript(0);
        color->setTexture(texture);
        // Load keeps what the target already holds, so the pass does no clear.
        color->setLoadAction(MTLLoadActionLoad);
        color->setStoreAction(MTLStoreActionStore);
        MTLRenderCommandEncoder* encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(scene.pipeline.get());
        encoder->setVertexBuffer(scene.constants.get(), 0, 0);
        encoder->setFragmentBuffer(scene.constants.get(), 0, 0);
        for (int64_t i = 0; i < kDraws; ++i)
        {
            encoder->setVertexBuffer(vertices, vertexOffset, 1);
            encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indices, indexOffset, 1);
        }
        // Metal requires encoding to end before the command buffer is committed.
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        ran += RanDraws();
    }
    queue->release();
    CountDraws(state, ran);
}
BENCHMARK(LayerEncoderCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace metaldrawbench
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"LayerEncoderCalls/real_time", "DeviceDrawBuffers/real_time"}},
                     .same = {"draws/iteration"})
