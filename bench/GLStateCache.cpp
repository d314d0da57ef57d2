// The GL call layer's state cache against raw GL calls, in the same run: a million redundant texture binds
// and capability enables per iteration, on Mesa's llvmpipe. The cached path compares and returns; the raw
// path calls the driver, which validates and stores the same state again. Each iteration starts from the
// texture unbound and blending off (set the side's own way), and each side counts the iterations after which
// the driver holds the texture bound and blending on.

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
        record.context = api.GetCurrentContext();
        record.defaultFramebuffer = {0, record.context};
        api.ResetState(record);
        api.gl.glGenTextures(1, &texture);
    }
    ContextRecordGLES record;
};

GLBench& Bench()
{
    static GLBench s_Bench;
    return s_Bench;
}

// Whether the driver holds the texture bound to unit 0 and blending on.
bool DriverHoldsTheState(const GLBench& bench)
{
    const GLESEntryPoints& gl = bench.api.gl;
    GLint bound = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return GLuint(bound) == bench.texture && gl.glIsEnabled(GL_BLEND);
}

void ReportStates(benchmark::State& state, int64_t held)
{
    state.counters["states held"] = double(held);
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}

void CachedBindAndEnable(benchmark::State& state)
{
    GLBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    ApiGLES& api = *Opaque(&bench.api);
    int64_t held = 0;
    for (auto _ : state)
    {
        api.BindTexture(0, 0, GL_TEXTURE_2D);
        api.Disable(kCapBlend);
        for (int i = 0; i < kCalls; ++i)
        {
            api.BindTexture(0, bench.texture, GL_TEXTURE_2D);
            api.Enable(kCapBlend);
        }
        held += DriverHoldsTheState(bench) ? 1 : 0;
    }
    ReportStates(state, held);
}

void RawBindAndEnable(benchmark::State& state)
{
    GLBench& bench = Bench();
    if (bench.context == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    const GLESEntryPoints& gl = *Opaque(&bench.api.gl);
    // The unit the cached side leaves active.
    bench.api.SetActiveTextureUnit(0);
    int64_t held = 0;
    for (auto _ : state)
    {
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glDisable(GL_BLEND);
        for (int i = 0; i < kCalls; ++i)
        {
            gl.glBindTexture(GL_TEXTURE_2D, bench.texture);
            gl.glEnable(GL_BLEND);
        }
        held += DriverHoldsTheState(bench) ? 1 : 0;
    }
    // The call layer's cache no longer knows the driver's state.
    bench.api.ResetState(bench.record);
    ReportStates(state, held);
}
} // namespace

BENCHMARK(CachedBindAndEnable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawBindAndEnable)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawBindAndEnable", "CachedBindAndEnable"}}, .same = {"states held/iteration"})
