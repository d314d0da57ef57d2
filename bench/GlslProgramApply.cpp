// Re-applying unchanged shader parameters to a GLSL program, against the glUniform calls that the same values
// take when made raw, in the same run on Mesa's llvmpipe. Each iteration applies a prepared value stream of
// eight vectors and two matrices 1,000 times and prepares the draw; after the first upload the program's
// uniform cache finds every value unchanged and issues no GL call. The raw path uploads every value each
// time, as a program without a cache would. After its runs each side reads the program's uniforms back from the
// driver and counts those that hold the values given.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <EGL/egl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One iteration is 1,000 applies, so a time reported in microseconds per iteration reads directly
// as nanoseconds per apply: 50 microseconds an iteration is 50 ns each.
constexpr int kApplies = 1000;
// The shader text, the value arrays and the upload and readback loops all take their sizes from
// these two counts, so a change here reaches both sides at once.
constexpr int kVectors = 8;
constexpr int kMatrices = 2;

// Both stages come from one string, split by the VERTEX and FRAGMENT sections. The version line
// has to stay first, as GLSL demands, and it stands outside the sections so that both stages get
// it.
std::string ProgramSource()
{
    std::string source = "#version 300 es\nprecision highp float;\n#ifdef VERTEX\n";
    for (int i = 0; i < kVectors; ++i)
        source += "uniform vec4 _V" + std::to_string(i) + ";\n";
    for (int i = 0; i < kMatrices; ++i)
        source += "uniform mat4 _M" + std::to_string(i) + ";\n";
    source += "void main()\n{\n    vec4 p = vec4(0.0)";
    // Each vector is added into p and both matrices multiply it, so every uniform affects
    // gl_Position. A uniform the shader did not use could be dropped by the linker, and its
    // location would then be -1.
    for (int i = 0; i < kVectors; ++i)
        source += " + _V" + std::to_string(i);
    source += ";\n    gl_Position = _M0 * _M1 * p;\n}\n#endif\n"
              "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    return source;
}

// The context, program and prepared values that both benchmarks share. The constructor returns
// early when a step fails, so callers must ask Ready() before they use the program, the locations
// or the stream.
struct ApplyBench
{
    // Declared first and so destroyed last: the members below it, the program among them, go
    // before the context does.
    std::unique_ptr<ios::EAGLContext> context;
    ApiGLES api;
    std::unique_ptr<DeviceStateGLES> state;
    ConstantBufferListGLES constantBuffers;
    // Holds the addresses of this object's own members, so an ApplyBench must stay where it was
    // built.
    DeviceContextGLES deviceContext = {};
    GpuProgramCreationParameters info;
    std::unique_ptr<GpuProgramParameters> parameters;
    std::unique_ptr<GlslGpuProgramGLES> program;
    dynamic_array<uint8_t> stream;
    std::vector<GLint> vectorLocations, matrixLocations;
    // What both sides upload and what the readback is compared with, byte for byte.
    float values[kVectors][4];
    Matrix4x4f matrices[kMatrices];

    ApplyBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        // GL entry points work on the thread's current context, so this comes before all other
        // set-up. On failure program stays null, which makes Ready() false.
        if (context == nullptr || !ios::EAGLContext::setCurrentContext(context.get()))
            return;
        RuntimeInitCallbacks::ExecuteInitializations();
        api.Init(kContextLevelES30);
        ContextRecordGLES record;
        record.context = api.GetCurrentContext();
        record.defaultFramebuffer = {0, record.context};
        api.ResetState(record);
        state.reset(new DeviceStateGLES(api));
        state->Reset(record);
        deviceContext = DeviceContextGLES{&api, state.get(), &constantBuffers};
        SetDeviceContextGLES(&deviceContext);

        const std::string source = ProgramSource();
        program.reset(new GlslGpuProgramGLES(core::string(source.c_str()), info));
        // The parameters are taken from info only after the program's constructor has been given
        // it; this object owns them from here on.
        parameters.reset(info.TakeParameters());
        if (!program->IsSupported())
            return;
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        for (int i = 0; i < kVectors; ++i)
        {
            const std::string name = "_V" + std::to_string(i);
            // Multiples of 0.125 are exact in a float, so a bytewise comparison is fair. Vector 0
            // is 0, 0.125, 0.25, 0.375 and vector 7 runs from 0.875 to 1.25; none is all zero, so
            // a cleared uniform cannot pass for an uploaded one.
            for (int c = 0; c < 4; ++c)
                values[i][c] = float(i + c) * 0.125f;
            sheet->SetVector(GetPropertyID(name.c_str()), values[i]);
            // Pushed in index order, so that entry i belongs to _V followed by i, the same index
            // that values uses.
            vectorLocations.push_back(api.gl.glGetUniformLocation(program->GetCurrentProgram(), name.c_str()));
        }
        for (int i = 0; i < kMatrices; ++i)
        {
            const std::string name = "_M" + std::to_string(i);
            matrices[i] = Matrix4x4f::identity;
            sheet->SetMatrix(GetPropertyID(name.c_str()), matrices[i]);
            matrixLocations.push_back(api.gl.glGetUniformLocation(program->GetCurrentProgram(), name.c_str()));
        }
        // The sheet is needed only to fill the stream. It is released straight afterwards, and
        // each apply then reads the same bytes.
        parameters->PrepareValuesFromSheet(*sheet, stream);
        sheet->Release();
    }

    bool Ready() const { return program != nullptr && program->IsSupported(); }
};

ApplyBench& Bench()
{
    // Built on the first call, which both benchmarks make before their timed loops, so set-up is
    // not timed and both use the same program object.
    static ApplyBench s_Bench;
    return s_Bench;
}

// The vectors and matrices whose values the driver holds as given.
void CountUniformsHeld(benchmark::State& state, ApplyBench& bench)
{
    using GetUniform = void(GL_APIENTRYP)(GLuint, GLint, GLfloat*);
    const auto get = reinterpret_cast<GetUniform>(eglGetProcAddress("glGetUniformfv"));
    const GLuint program = bench.program->GetCurrentProgram();
    int64_t held = 0;
    // Without the entry point neither loop runs and the count stays 0; with every value in place
    // it is 8 + 2 = 10.
    for (int v = 0; get != nullptr && v < kVectors; ++v)
    {
        // Zeroed on each pass, so a query that writes nothing compares as zeros and is not
        // counted.
        float value[4] = {};
        get(program, bench.vectorLocations[size_t(v)], value);
        held += std::memcmp(value, bench.values[v], sizeof(value)) == 0 ? 1 : 0;
    }
    for (int m = 0; get != nullptr && m < kMatrices; ++m)
    {
        float value[16] = {};
        get(program, bench.matrixLocations[size_t(m)], value);
        held += std::memcmp(value, &bench.matrices[m], sizeof(value)) == 0 ? 1 : 0;
    }
    state.counters["uniforms held"] = double(held);
    // An item is one apply of all ten uniforms, not one uniform, on both sides.
    state.SetItemsProcessed(state.iterations() * kApplies);
}

void ApplyUnchangedWithPrepareDraw(benchmark::State& state)
{
    ApplyBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES program");
    GlslGpuProgramGLES& program = *Opaque(bench.program.get());
    // Goes up with every apply and is not reset between iterations; ApplyParameters and
    // PrepareDraw of one apply get the same number.
    uint32_t stamp = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < kApplies; ++i, ++stamp)
        {
            program.ApplyParameters(stamp, *bench.parameters, bench.stream.data(), true);
            program.PrepareDraw(stamp, *bench.parameters, 0);
        }
    }
    CountUniformsHeld(state, bench);
}

void RawUniformCalls(benchmark::State& state)
{
    ApplyBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES program");
    const GLESEntryPoints& gl = *Opaque(&bench.api.gl);
    // glUniform calls act on the program in use, so it must be bound before the clearing below as
    // well as before the timed uploads.
    bench.api.UseProgram(bench.program->GetCurrentProgram());
    // Cleared first, so that what the driver holds afterwards is what these calls uploaded (the same values the
    // cached side's program believes are there).
    const float zeros[16] = {};
    for (GLint location : bench.vectorLocations)
        gl.glUniform4fv(location, 1, zeros);
    for (GLint location : bench.matrixLocations)
        gl.glUniformMatrix4fv(location, 1, GL_FALSE, zeros);
    for (auto _ : state)
    {
        for (int i = 0; i < kApplies; ++i)
        {
            // Ten GL calls for each apply, with no comparison against earlier values.
            for (int v = 0; v < kVectors; ++v)
                gl.glUniform4fv(bench.vectorLocations[size_t(v)], 1, bench.values[v]);
            for (int m = 0; m < kMatrices; ++m)
                gl.glUniformMatrix4fv(bench.matrixLocations[size_t(m)], 1, GL_FALSE,
                                      reinterpret_cast<const float*>(&bench.matrices[m]));
        }
    }
    CountUniformsHeld(state, bench);
}
} // namespace

BENCHMARK(ApplyUnchangedWithPrepareDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawUniformCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The raw calls are the baseline, and the held counts of the two sides are compared so that a time
// counts only beside equal results.
ZORVA_BENCHMARK_MAIN(.pairs = {{"RawUniformCalls", "ApplyUnchangedWithPrepareDraw"}}, .same = {"uniforms held"})
