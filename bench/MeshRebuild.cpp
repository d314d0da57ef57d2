// A 2,000-vertex mesh rebuilt every frame the way scripts rebuild text and skeletal meshes (positions,
// colours, texture coordinates and indices set as whole arrays) and uploaded to the OpenGL ES device, against
// the same interleaved vertex bytes and indices written straight into two GL buffers with glBufferData, in
// one run on Mesa's llvmpipe. Two frames of input alternate so that no frame is a repeat of the last.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kColumns = 1000;
constexpr uint32_t kVertices = 2 * kColumns;
constexpr uint32_t kIndices = 6 * (kColumns - 1);

int32_t SelectES3()
{
    return 3;
}

// One frame of script input: a ribbon of quads waving by the frame's phase.
struct Frame
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> indices;
    // What the mesh's upload sends: the interleaved stream and the 16-bit indices.
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> indexBytes;

    explicit Frame(float phase)
    {
        for (uint32_t c = 0; c < kColumns; ++c)
            for (uint32_t row = 0; row < 2; ++row)
            {
                const float x = float(c) / kColumns;
                positions.push_back(Vector3f(x, float(row) + 0.1f * std::sin(x * 20 + phase), 0));
                colors.push_back(ColorRGBA32{uint8_t(c), uint8_t(row * 255), uint8_t(phase * 10), 255});
                uvs.push_back(Vector2f(x, float(row)));
            }
        for (uint32_t c = 0; c + 1 < kColumns; ++c)
        {
            const uint32_t a = 2 * c;
            indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
};

struct MeshRebuildBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::vector<Frame> frames;

    MeshRebuildBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (shellContext == nullptr)
            return;
        BringUpObjectModel();
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        device->BeginFrame();
        frames.emplace_back(0.0f);
        frames.emplace_back(1.0f);
        // The baseline's bytes are the ones the mesh itself uploads.
        for (Frame& frame : frames)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            Rebuild(*mesh, frame);
            mesh->UploadMeshData(false);
            const VertexData& data = mesh->GetVertexData();
            frame.vertexBytes.assign(data.GetData(), data.GetData() + data.GetDataSize());
            frame.indexBytes.assign(mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end());
            DeleteObjectAndUnregister(mesh);
        }
    }

    static void Rebuild(Mesh& mesh, const Frame& frame)
    {
        mesh.SetVertices(frame.positions.data(), kVertices);
        mesh.SetColors32(frame.colors.data(), kVertices);
        mesh.SetUVs(0, &frame.uvs[0].x, 2, kVertices);
        mesh.SetIndices(frame.indices.data(), kIndices, 0, kPrimitiveTriangles);
    }
};

MeshRebuildBench& Bench()
{
    static MeshRebuildBench s_Bench;
    return s_Bench;
}

void MeshRebuildAndUpload(benchmark::State& state)
{
    MeshRebuildBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->MarkDynamic();
    uint32_t frame = 0;
    for (auto _ : state)
    {
        MeshRebuildBench::Rebuild(*mesh, bench.frames[frame++ & 1]);
        mesh->UploadMeshData(false);
        Keep(mesh->GetMeshBuffersRecord().vertexStreams[0].buffer);
    }
    bench.device->FinishCommands();
    DeleteObjectAndUnregister(mesh);
    state.SetItemsProcessed(state.iterations());
}

void RawBufferUploads(benchmark::State& state)
{
    MeshRebuildBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    ApiGLES api;
    api.Init(kContextLevelES32);
    const GLESEntryPoints& gl = *Opaque(&api.gl);
    GLuint names[2] = {};
    gl.glGenBuffers(2, names);
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const Frame& input = bench.frames[frame++ & 1];
        gl.glBindBuffer(GL_ARRAY_BUFFER, names[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(input.vertexBytes.size()), Opaque(input.vertexBytes.data()),
                        GL_DYNAMIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(input.indexBytes.size()), Opaque(input.indexBytes.data()),
                        GL_DYNAMIC_DRAW);
    }
    gl.glFinish();
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glDeleteBuffers(2, names);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// The mesh first: the raw calls bind buffers behind the device's state cache.
BENCHMARK(MeshRebuildAndUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBufferUploads)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawBufferUploads", "MeshRebuildAndUpload"}}, .same = {"items"})
