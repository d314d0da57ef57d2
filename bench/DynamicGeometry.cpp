// Dynamic geometry in one run on Mesa's llvmpipe:
// - 1,000 immediate-mode quads a frame (begin, colour and vertex per vertex, end: chunks of the dynamic vertex
//   buffer, quads turned into triangles) against the same 88-byte vertices written into a GL buffer with
//   glBufferSubData and drawn with one glDrawElements of the device's quad indices;
// - the batch transform of 300-vertex meshes (position and texture coordinates through the vector routine,
//   position, normal and texture coordinates through the generic loop) against plain scalar loops doing the
//   same work.
// Items are quads and vertices. Both sides of the draw pair flush every frame and finish once at the end.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/ImmediateDrawingGLES.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// At four vertices a quad, 1,000 quads use indices up to 3,999. The baseline draws with 16-bit
// indices, which reach 65,535, so the count must stay at or below 16,384.
constexpr int kQuads = 1000;
constexpr int kMeshVertices = 300;

int32_t SelectES3ForDynamicGeometry()
{
    return 3;
}

// One device, program and vertex set for both draw benchmarks, so they draw the same quads with
// the same state. A failed set-up leaves device null. The shell context is declared first and
// therefore destroyed last, after the program and its parameters.
struct ImmediateBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<GpuProgram> program;
    std::unique_ptr<GpuProgramParameters> parameters;
    // The frame's vertices as immediate mode writes them.
    std::vector<ImmediateVertexRecord> vertices;
    GfxBuffer* buffer = nullptr;
    VertexDeclaration* declaration = nullptr;

    ImmediateBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (shellContext == nullptr)
            return;
        // OpenGL ES calls need a current context, so the context, the screen size and the callback
        // that answers 3 are all in place before the device is created.
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3ForDynamicGeometry, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        GpuProgramCreationParameters info;
        // The length leaves out the terminating zero. The call also fills info, from which the
        // parameters are taken next.
        program.reset(device->CreateGpuProgram(kGpuProgramGLES3,
                                               reinterpret_cast<const uint8_t*>(kVertexColorProgramGLES),
                                               std::strlen(kVertexColorProgramGLES), info));
        // Ownership of the parameters moves from info, a local, to this member, so that they are
        // still alive when the shaders are bound below.
        parameters.reset(info.TakeParameters());
        // Small quads over a 64 x 64 target: the rasteriser's share stays small.
        for (int q = 0; q < kQuads; ++q)
        {
            // The quads form 40 columns and 25 rows. Quad 57 has column 17 and row 1, so x = -1 +
            // 0.85 = -0.15 and y = -1 + 0.08 = -0.92. Cells of 0.05 by 0.08 hold quads of 0.04 by
            // 0.06, so none overlap and all stay between -1 and 1.
            const float x = -1.0f + 0.05f * float(q % 40), y = -1.0f + 0.08f * float(q / 40);
            // The corners run round the edge of the quad. Swapping two of them would make the two
            // triangles cross.
            const float corners[4][2] = {{x, y}, {x + 0.04f, y}, {x + 0.04f, y + 0.06f}, {x, y + 0.06f}};
            for (const auto& corner : corners)
            {
                // Zeroing the record gives z and the fields not set here a defined value before
                // the whole record is uploaded.
                ImmediateVertexRecord v = {};
                v.position[0] = corner[0];
                v.position[1] = corner[1];
                v.color[0] = float(q % 3) / 2.0f;
                v.color[1] = v.color[2] = v.color[3] = 1.0f;
                vertices.push_back(v);
            }
        }
        GfxBufferDesc desc;
        // 4,000 records of 88 bytes make 352,000 bytes, the same amount the baseline rewrites in
        // each iteration.
        desc.size = uint32_t(vertices.size() * sizeof(ImmediateVertexRecord));
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageDynamic;
        desc.stride = sizeof(ImmediateVertexRecord);
        buffer = device->CreateBuffer(desc);
        device->InitializeBuffer(buffer, vertices.data(), 0);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        // Position and colour share stream 0. The offsets 0 and 24 have to agree with the layout
        // of ImmediateVertexRecord; if a field moves there, the colour would be read from the
        // wrong bytes.
        channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        channels.channels[kVertexChannelColor] = ChannelInfo{0, 24, kVertexFormatFloat32, 4};
        declaration = device->GetVertexDeclaration(channels, 0);
        // The frame is opened once, here, and both benchmarks draw inside it.
        device->BeginFrame();
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.get()};
        const GpuProgramParameters* blocks[kGfxShaderStageCount] = {nullptr, parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {};
        // The program and viewport are set once and the benchmark loops do not set them again, so
        // both depend on this state staying in place.
        device->SetShadersThreadable(programs, blocks, data);
        device->SetViewport(RectInt(0, 0, 64, 64));
    }
};

// Built on first use, ahead of the timed loop, and then shared by both draw benchmarks.
ImmediateBench& Immediate()
{
    static ImmediateBench s_Bench;
    return s_Bench;
}

void ImmediateModeQuads(benchmark::State& state)
{
    ImmediateBench& bench = Immediate();
    // The device is tested first because program is still empty when the constructor returned
    // early.
    if (bench.device == nullptr || !bench.program->IsSupported())
        return state.SkipWithError("no OpenGL ES device");
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    for (auto _ : state)
    {
        device.ImmediateBegin(kDynamicVBOQuads, kImmediatePositionColor);
        for (const ImmediateVertexRecord& v : bench.vertices)
        {
            // The colour comes before the vertex: in immediate mode a vertex takes the colour that
            // is current when it is issued.
            device.ImmediateColor(v.color[0], v.color[1], v.color[2], v.color[3]);
            device.ImmediateVertex(v.position[0], v.position[1], v.position[2]);
        }
        device.ImmediateEnd();
        device.FlushCommands();
    }
    // Timing stops when the loop ends, so waiting for the remaining work is not counted.
    device.FinishCommands();
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BufferSubDataAndOneDraw(benchmark::State& state)
{
    ImmediateBench& bench = Immediate();
    if (bench.device == nullptr || !bench.program->IsSupported())
        return state.SkipWithError("no OpenGL ES device");
    // One draw through the device binds the program, the attributes on the buffer and the quad indices.
    GfxBuffer* indices = bench.device->GetQuadIndexBuffer(kQuads);
    GfxBuffer* streams[1] = {bench.buffer};
    const uint32_t strides[1] = {sizeof(ImmediateVertexRecord)};
    // Six indices and four vertices a quad: 6,000 indices over 4,000 vertices.
    const DrawRange range = {0, 0, kQuads * 6, 0, 0, kQuads * 4, 0};
    // This draw prepares the state that the raw calls below depend on. The loop makes no device
    // calls, so the bindings stay as this draw left them.
    bench.device->DrawBuffers(indices, 2, streams, strides, 1, &range, 1, bench.declaration);
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    const GLuint name = static_cast<BufferGLES*>(bench.buffer)->GetDataBuffer()->GetName();
    const GLsizeiptr bytes = GLsizeiptr(bench.vertices.size() * sizeof(ImmediateVertexRecord));
    for (auto _ : state)
    {
        // The array buffer binding decides where glBufferSubData writes. It is separate from the
        // buffers that the attributes already refer to, so it is set explicitly.
        gl.glBindBuffer(GL_ARRAY_BUFFER, name);
        // The whole content is replaced but the storage is kept, so the buffer name and the
        // attribute bindings remain valid.
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, bench.vertices.data());
        // With an index buffer bound, the null pointer means offset 0 into it and not an address
        // in memory.
        gl.glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
        gl.glFlush();
    }
    gl.glFinish();
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// ---- Batch transform

struct MeshBench
{
    std::vector<float> source;
    std::vector<uint8_t> out;
    Matrix4x4f matrix;
    // The output gets 64 bytes a vertex, 19,200 in all. The benchmarks write 20 or 32 bytes a
    // vertex, so 6,000 or 9,600 are used.
    MeshBench(int floatsPerVertex) : source(kMeshVertices * floatsPerVertex), out(kMeshVertices * 64)
    {
        // The values repeat after 613 floats and stay between -3.00 and 3.12. Float 700, for
        // example, gets 0.01 * 87 - 3 = -2.13.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = 0.01f * float(i % 613) - 3.0f;
        // The squares of the quaternion's parts sum to about 0.999, so it is close to unit length.
        // The scale is the same on all axes.
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 2, 2));
    }
};

// Position and two texture-coordinate floats: 20-byte vertices.
void TransformPositionUV(benchmark::State& state)
{
    MeshBench mesh(5);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(mesh.source.data());
    for (auto _ : state)
    {
        // Source vertices are five floats: position at byte 0, texture coordinates at byte 12.
        // Both pointers advance by 20 bytes, and 8 bytes of texture coordinates are copied per
        // vertex.
        TransformVerticesStrided(mesh.out.data(), *Opaque(&mesh.matrix), kMeshVertices, source, 20, source + 12, 20, 8,
                                 0);
        Keep(mesh.out.data());
        // The compiler has to assume that memory is read here, so it cannot drop the writes of an
        // iteration whose results nobody uses.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshVertices);
}

void PlainLoopPositionUV(benchmark::State& state)
{
    MeshBench mesh(5);
    for (auto _ : state)
    {
        // The matrix is stored by columns: row r is m[r], m[4 + r], m[8 + r], and the translation
        // is in m[12] to m[14]. A point at the origin would come out as (1, 2, 3).
        const float* m = Opaque(&mesh.matrix)->GetPtr();
        const float* in = mesh.source.data();
        float* o = reinterpret_cast<float*>(mesh.out.data());
        for (int v = 0; v < kMeshVertices; ++v, in += 5, o += 5)
        {
            for (int r = 0; r < 3; ++r)
                o[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
            o[3] = in[3];
            o[4] = in[4];
        }
        Keep(mesh.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshVertices);
}

// Position, normal and two texture-coordinate floats: 32-byte vertices.
void TransformPositionNormalUV(benchmark::State& state)
{
    MeshBench mesh(8);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(mesh.source.data());
    for (auto _ : state)
    {
        // The normals get no pointer of their own; the flag requests them, and they lie at byte
        // 12, between the position and the texture coordinates at byte 24.
        TransformVerticesStrided(mesh.out.data(), *Opaque(&mesh.matrix), kMeshVertices, source, 32, source + 24, 32, 8,
                                 kTransformSourceNormal);
        Keep(mesh.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshVertices);
}

void PlainLoopPositionNormalUV(benchmark::State& state)
{
    MeshBench mesh(8);
    for (auto _ : state)
    {
        const float* m = Opaque(&mesh.matrix)->GetPtr();
        const float* in = mesh.source.data();
        float* o = reinterpret_cast<float*>(mesh.out.data());
        for (int v = 0; v < kMeshVertices; ++v, in += 8, o += 8)
        {
            for (int r = 0; r < 3; ++r)
            {
                o[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
                // A normal is a direction, so the translation is left out. It is not normalised
                // afterwards, so the matrix's scale of 2 stays in its length.
                o[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
            }
            o[6] = in[6];
            o[7] = in[7];
        }
        Keep(mesh.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshVertices);
}

// These run without UseRealTime, so their names have no suffix, and the pairs below use the bare
// function names.
BENCHMARK(ImmediateModeQuads);
BENCHMARK(BufferSubDataAndOneDraw);
BENCHMARK(TransformPositionUV);
BENCHMARK(PlainLoopPositionUV);
BENCHMARK(TransformPositionNormalUV);
BENCHMARK(PlainLoopPositionNormalUV);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BufferSubDataAndOneDraw", "ImmediateModeQuads"},
                               {"PlainLoopPositionUV", "TransformPositionUV"},
                               {"PlainLoopPositionNormalUV", "TransformPositionNormalUV"}},
                     .same = {"items"});
