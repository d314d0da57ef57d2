// Per-frame 64 KB vertex updates: through BufferGLES, which orphans a buffer the GPU may still read and
// takes a free one from the pool, against raw glBufferData on one GL buffer, in the same run on Mesa's
// llvmpipe. Each frame draws nothing but marks the buffer used, so the pool has to cycle buffers. After its
// updates each side maps the GL buffer its last update wrote and counts the bytes that hold the last frame's
// vertices (each frame's first word is its number).

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kBytes = 64 * 1024;

struct GLBufferBench
{
    std::unique_ptr<ios::EAGLContext> context;
    ApiGLES api;
    std::vector<uint8_t> vertices = std::vector<uint8_t>(kBytes, 0x5A);

    GLBufferBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (context == nullptr || !ios::EAGLContext::setCurrentContext(context.get()))
            return;
        api.Init(kContextLevelES32);
        ContextRecordGLES record;
        record.context = api.GetCurrentContext();
        record.defaultFramebuffer = {0, record.context};
        api.ResetState(record);
    }
};

GLBufferBench& Bench()
{
    static GLBufferBench s_Bench;
    return s_Bench;
}

// The bytes of the GL buffer that hold the vertices written, read through a mapping.
void CountVertexBytes(benchmark::State& state, GLBufferBench& bench, GLuint name)
{
    const GLenum target = bench.api.BindBuffer(name, kBufferKindCopyRead);
    int64_t held = 0;
    if (const auto* bytes =
            static_cast<const uint8_t*>(bench.api.gl.glMapBufferRange(target, 0, kBytes, GL_MAP_READ_BIT)))
    {
        for (uint32_t i = 0; i < kBytes; ++i)
            held += bytes[i] == bench.vertices[i] ? 1 : 0;
        bench.api.gl.glUnmapBuffer(target);
    }
    state.counters["vertex bytes"] = double(held);
}

void PooledBufferUpdates(benchmark::State& state)
{
    GLBufferBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    GfxBufferDesc desc;
    desc.size = kBytes;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    {
        BufferGLES buffer(desc);
        buffer.Initialize(nullptr);
        uint32_t frame = 0;
        for (auto _ : state)
        {
            // Each frame's vertices differ from the last one's, in their first word.
            ++frame;
            std::memcpy(bench.vertices.data(), &frame, sizeof(frame));
            buffer.Update(bench.vertices.data());
            buffer.GetDataBuffer()->MarkUsed();
            GetBufferManagerGLES().AdvanceFrame();
        }
        bench.api.gl.glFinish();
        CountVertexBytes(state, bench, buffer.GetDataBuffer()->GetName());
    }
    DestroyBufferManagerGLES();
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void RawBufferData(benchmark::State& state)
{
    GLBufferBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    const GLESEntryPoints& gl = *Opaque(&bench.api.gl);
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    gl.glBindBuffer(GL_ARRAY_BUFFER, name);
    uint32_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        std::memcpy(bench.vertices.data(), &frame, sizeof(frame));
        gl.glBufferData(GL_ARRAY_BUFFER, kBytes, bench.vertices.data(), GL_DYNAMIC_DRAW);
    }
    gl.glFinish();
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    CountVertexBytes(state, bench, name);
    bench.api.BindBuffer(0, kBufferKindCopyRead);
    gl.glDeleteBuffers(1, &name);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
} // namespace

BENCHMARK(PooledBufferUpdates)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawBufferData)->Unit(benchmark::kMicrosecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawBufferData", "PooledBufferUpdates"}}, .same = {"vertex bytes"})
