// The GL call layer's state cache against raw GL calls, in the same run: a million redundant texture binds
// and capability enables per iteration, on Mesa's llvmpipe. The cached path compares and returns; the raw
// path calls the driver, which validates and stores the same state again.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <memory>

namespace
{
constexpr int kCalls = 1000000;

// One context and one initialised call layer for every benchmark of the program.
struct GLBench
{
    std::unique_ptr<ios::EAGLContext> context;
    ApiGLES api;
    uint32_t texture = 0;

    GLBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (context == nullptr || !ios::EAGLContext::setCurrentContext(context.get()))
            return;
        api.Init(kContextLevelES32);
        ContextRecordGLES record;
        record.context = api.GetCurrentContext();
        record.defaultFramebuffer = {0, record.context};
        api.ResetState(record);
        api.gl.glGenTextures(1, &texture);
    }
};

GLBench& Bench()
{
    static GLBench s_Bench;
    return s_Bench;
}

void CachedBindAndEnable(benchmark::State& state)
{
    GLBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    ApiGLES& api = *Opaque(&bench.api);
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            api.BindTexture(0, bench.texture, GL_TEXTURE_2D);
            api.Enable(kCapBlend);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}

void RawBindAndEnable(benchmark::State& state)
{
    GLBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    const GLESEntryPoints& gl = *Opaque(&bench.api.gl);
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            gl.glBindTexture(GL_TEXTURE_2D, bench.texture);
            gl.glEnable(GL_BLEND);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}
} // namespace

BENCHMARK(CachedBindAndEnable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawBindAndEnable)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN()
