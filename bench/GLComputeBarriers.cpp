// 100 dispatch-and-draw pairs per iteration through the OpenGL ES device (a kernel writes an 8 x 8 image, a
// quad samples it: the device issues only the texture-fetch barrier the draw needs) against the same work as
// raw GL calls with glMemoryBarrier(GL_ALL_BARRIER_BITS) before every use, in one run on Mesa's llvmpipe.
// Both finish the GL work at the end of each iteration.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>

namespace
{
// Both timed loops and both item counts use this number, so they must change together. One finish
// per iteration is spread over 100 pairs, which keeps its cost from dominating a single pair.
constexpr int kPairs = 100;

// One work group is 8 x 8, so a single dispatch writes all 64 texels of the image. Texel (4, 2)
// gets (0.5, 0.25, 0.5, 1.0). The binding number and the rgba8 format must agree with the image
// binding made on each side.
constexpr const char* kImageKernel = "#version 310 es\n"
                                     "layout(local_size_x = 8, local_size_y = 8) in;\n"
                                     "layout(rgba8, binding = 0) writeonly uniform highp image2D Result;\n"
                                     "void main() { ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                                     "  imageStore(Result, p, vec4(vec2(p) / 8.0, 0.5, 1.0)); }\n";
// One source holds both stages, split by the VERTEX and FRAGMENT macros. Positions run from 0 to 1
// and double as texture coordinates; the corner (1, 0) lands at (1, -1) in clip space, so the quad
// fills the viewport.
constexpr const char* kSampleProgram = "#version 300 es\n"
                                       "precision highp float;\n"
                                       "#ifdef VERTEX\n"
                                       "in vec4 in_POSITION0;\n"
                                       "out vec2 uv;\n"
                                       "void main() { uv = in_POSITION0.xy; gl_Position = vec4(in_POSITION0.xy * 2.0 "
                                       "- 1.0, 0.0, 1.0); }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "uniform sampler2D _MainTex;\n"
                                       "in vec2 uv;\n"
                                       "out vec4 fragColor;\n"
                                       "void main() { fragColor = texture(_MainTex, uv); }\n"
                                       "#endif\n";

int32_t SelectHighestLevel()
{
    return 6;
}

// The constructor returns early when a step fails and leaves the later pointers null, so callers
// must test Ready() before using anything else here.
struct ComputeBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    void* kernel = nullptr;
    std::unique_ptr<GpuProgram> program;
    std::unique_ptr<GpuProgramParameters> parameters;
    // Holds the draw's parameter values after the property sheet is gone. SetDrawPass hands out
    // its data pointer on each pass, so it has to live as long as the passes do.
    dynamic_array<uint8_t> stream;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    TextureID image = 0;
    ComputeKernelBindings bindings;

    ComputeBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (shellContext == nullptr)
            return;
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(8, 8);
        SetGfxDeviceShellCallbacks({&SelectHighestLevel, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        kernel =
            device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kImageKernel), std::strlen(kImageKernel));
        GpuProgramCreationParameters info;
        program.reset(device->CreateGpuProgram(kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(kSampleProgram),
                                               std::strlen(kSampleProgram), info));
        // Creating the program fills info, and the parameters are then taken out of it into this
        // struct's ownership.
        parameters.reset(info.TakeParameters());

        image = device->CreateTextureID();
        uint8_t pixels[8 * 8 * 4] = {};
        TextureUploadDesc desc;
        desc.data = pixels;
        desc.width = 8;
        desc.height = 8;
        desc.format = kFormatRGBA8_UNorm;
        desc.mipCount = 1;
        device->UploadTexture2D(image, desc);
        device->SetTextureParams(image, 2, 0, 1, 1, 1, 1, 0.0f);
        // The sheet is needed only while the values are written into stream; later draws read
        // stream, so the sheet can be released at once.
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetTextureWithID(GetPropertyID("_MainTex"), image, 2, 0);
        parameters->PrepareValuesFromSheet(*sheet, stream);
        sheet->Release();
        bindings.randomWriteCount = 1;
        bindings.randomWriteTextures[0] = image;
        // No index is added to the bit, in line with binding = 0 in the kernel and image unit 0 in
        // the raw loop.
        bindings.randomWriteBindPoints[0] = kComputeBindTextureBit;

        const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        // The two triangles share the edge between corners 1 and 2, so four vertices of 12 bytes
        // and six 16-bit indices cover the whole quad.
        const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(positions);
        vertexDesc.target = kGfxBufferTargetVertex;
        vertexDesc.stride = 12;
        vertices = device->CreateBuffer(vertexDesc);
        device->InitializeBuffer(vertices, positions, 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(triangles);
        indexDesc.target = kGfxBufferTargetIndex;
        indexDesc.stride = 2;
        indices = device->CreateBuffer(indexDesc);
        device->InitializeBuffer(indices, triangles, 0);
        VertexChannelsInfo channels;
        // Clearing first leaves channel 0 as the only one described. Its three floats feed a vec4
        // input, whose missing w OpenGL ES fills with 1.
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->CreateVertexDeclaration(channels);
        device->BeginFrame();
    }
    bool Ready() const
    {
        return device != nullptr && kernel != nullptr && program != nullptr && program->IsSupported();
    }
    // Puts the draw's program, values and texture back in place. It is called again for each pair,
    // since a dispatch with its own program and image binding comes in between.
    void SetDrawPass()
    {
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.get()};
        const GpuProgramParameters* blocks[kGfxShaderStageCount] = {nullptr, parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, stream.data()};
        device->SetShadersThreadable(programs, blocks, data);
        const GfxTextureBinding binding = {0, 0, 2, image};
        device->SetTextures(1, 1, &binding);
    }
};

// Built on the first call and shared by both benchmarks, so set-up stays outside the timed loops
// and both sides work on the same image, programs and buffers.
ComputeBench& Bench()
{
    static ComputeBench s_Bench;
    return s_Bench;
}

void DeviceDispatchAndDrawWithLazyBarriers(benchmark::State& state)
{
    ComputeBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES compute device");
    GfxDeviceGLES& device = *Opaque(bench.device);
    GfxBuffer* streams[1] = {bench.vertices};
    const uint32_t strides[1] = {12};
    // Six indices over four vertices, the same quad that the raw loop draws with its count of 6.
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    for (auto _ : state)
    {
        for (int pair = 0; pair < kPairs; ++pair)
        {
            device.UpdateComputeResources(&bench.bindings);
            device.DispatchComputeProgram(bench.kernel, 1, 1, 1);
            bench.SetDrawPass();
            device.DrawBuffers(bench.indices, 2, streams, strides, 1, &range, 1, bench.declaration);
        }
        // Waiting inside the timed loop makes an iteration include the execution of its commands,
        // not just their submission.
        device.FinishCommands();
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void RawDispatchAndDrawWithAllBarriers(benchmark::State& state)
{
    ComputeBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES compute device");
    // The device leaves the draw's attributes and index buffer bound after one pass of its own.
    GfxBuffer* streams[1] = {bench.vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    // This pass also makes the draw program current, which the first query below depends on.
    bench.SetDrawPass();
    bench.device->DrawBuffers(bench.indices, 2, streams, strides, 1, &range, 1, bench.declaration);
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    uint32_t target = 0;
    int32_t mips = 0;
    const uint32_t texture = bench.device->GetTextureName(bench.image, target, mips);
    GLint drawProgram = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &drawProgram);
    GLint computeProgram = 0;
    // The compute program is made current only after the draw program's name has been read; the
    // other way round, both queries would return the compute program.
    bench.device->SetComputeProgram(bench.kernel);
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &computeProgram);
    for (auto _ : state)
    {
        for (int pair = 0; pair < kPairs; ++pair)
        {
            gl.glUseProgram(GLuint(computeProgram));
            gl.glBindImageTexture(0, texture, 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_RGBA8);
            // Orders this dispatch's image writes after the shader writes of the previous pair.
            gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
            gl.glDispatchCompute(1, 1, 1);
            gl.glUseProgram(GLuint(drawProgram));
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            // Image stores are not coherent with texture fetches: without a barrier here the quad
            // could sample texels from before the dispatch. With the one above, this makes 200
            // barriers per iteration.
            gl.glMemoryBarrier(GL_ALL_BARRIER_BITS);
            // The null pointer is an offset of 0 into the bound index buffer, so this relies on
            // the device's pass before the loop.
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
    // The device's caches no longer match what was bound.
    bench.device->InvalidateState();
}

BENCHMARK(RawDispatchAndDrawWithAllBarriers);
BENCHMARK(DeviceDispatchAndDrawWithLazyBarriers);
} // namespace

// The names are matched as text, so renaming a benchmark function means changing its string here
// too.
ZORVA_BENCHMARK_MAIN(.pairs = {{"RawDispatchAndDrawWithAllBarriers", "DeviceDispatchAndDrawWithLazyBarriers"}},
                     .same = {"items"});
