// Applying a shader pass with an unchanged keyword set, against putting the same program and state objects on
// the OpenGL ES device directly, in the same run on Mesa's llvmpipe. Each iteration makes 10,000 calls. The
// pass has four keyword variants; after the first application every call is one variant-cache lookup per
// stage and one state-cache lookup. The direct path prepares the same value stream and sets the same objects,
// as a caller that already knew them would. Each side counts the passes the device recorded as set.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <memory>
#include <string>

namespace
{
namespace applybench
{
// Calls in one iteration of either benchmark. Both loops use it, because the run at the end
// compares set passes per iteration.
constexpr int kCalls = 10000;

int32_t SelectInterface()
{
    return 3;
}

// Both stages in one source, split by the VERTEX and FRAGMENT defines. The two matrices are not
// declared here: they come from common.glsl, written in the constructor. No keyword is tested, so
// the four variants share the same code and differ only in the keywords that select them.
const char* const kGlsl = "#ifdef VERTEX\n"
                          "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                          "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                          "#endif\n"
                          "#ifdef FRAGMENT\n"
                          "uniform lowp vec4 _Color;\n"
                          "ZORVA_FRAGMENT_OUTPUT\n"
                          "void main() { ZORVA_FRAG_COLOR = _Color; }\n"
                          "#endif\n";

// The device, the loaded shader and the objects its first application chose, shared by both
// benchmarks. The constructor returns early when a step fails and leaves pass null, which Ready
// reports, so callers must ask Ready before they touch the device or the pass.
struct PassBench
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    ShaderPass* pass = nullptr;
    ShaderPropertySheet* material = nullptr;
    // Filled by the constructor's ApplyPass, indexed by program slot. A slot stays null when the
    // pass has no program there.
    SubProgram* chosen[kShaderProgramSlots] = {};
    // The state objects of the same application, which the direct path sets without looking them
    // up.
    ShaderDeviceStates states;

    PassBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        // The context must be current before the device is created, as OpenGL ES calls act on the
        // calling thread's current context.
        if (context == nullptr || !ios::EAGLContext::setCurrentContext(context.get()))
            return;
        BringUpObjectModel();
        ZorvaSetEAGLContext(context.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectInterface, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        // Must come before the first GetGlobalPassContext below, which the keyword and property
        // lookups go through.
        CreateGlobalPassContext();

        TemporaryFolder folder;
        folder.WriteFile("common.glsl", "precision highp float;\nuniform highp mat4 zorva_ObjectToWorld;\n"
                                        "uniform highp mat4 zorva_MatrixVP;\n");
        folder.WriteFile("pass.glsl", kGlsl);
        BuiltShader built;
        std::string error;
        // The four variant lines name the same file with no keyword, KEY_A, KEY_B and both. The
        // blend factor is read from the property _SrcBlend, so the pass's state depends on the
        // material and not on the shader alone.
        if (!BuildShaderFromSource("shader Bench/Apply\ncommon common.glsl\nproperty _Color color 1 0 0 1\n"
                                   "property _SrcBlend float 1\nsubshader\npass\nsrc [_SrcBlend]\n"
                                   "variant pass.glsl\nvariant pass.glsl KEY_A\nvariant pass.glsl KEY_B\n"
                                   "variant pass.glsl KEY_A KEY_B\n",
                                   folder.Path(), {{9, 4}}, built, error))
            return;
        // The built shader is not used directly. It is written out, joined with its program blobs
        // and read back into a new object, so that the benchmark applies a shader that came
        // through loading.
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToArray(*built.shader, written);
        const std::vector<uint8_t> stored =
            SpliceShaderBlobSection(*built.shader, std::vector<uint8_t>(written.begin(), written.end()), built.blobs);
        // Only now can the built object go: the splice above still reads it, and from here on the
        // stored bytes hold all that is needed.
        DeleteObjectAndUnregister(built.shader);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.data(), stored.data() + stored.size());
        shader = static_cast<Shader*>(Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone,
                                                      kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*shader, cache, 0, bytes.size());
        shader->PostRead();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        // Leaves pass null, so an unsupported shader makes both benchmarks skip.
        if (!shader->IsSupported())
            return;
        pass = shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
        material = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
        // Set before the first application and not changed by either benchmark, so that every
        // timed call asks for the KEY_A variant and finds it in the cache.
        GetGlobalPassContext().m_Keywords.Enable(shader->GetKeywordMaps().LookupIndex("KEY_A"));
        // The same 7 goes to CacheStates, ApplyPass and GetCachedStates here and to the timed
        // ApplyPass; change it in all of them together.
        pass->GetState().CacheStates(7, material, &GetGlobalPassContext().m_Properties);
        device->BeginFrame();
        // The first application does the work that later calls find cached, outside the timed
        // loops, and hands out the programs it chose. The timed calls pass null in place of
        // chosen.
        ShaderPass::ApplyPass(*pass, 7, material, GetGlobalPassContext(), nullptr, chosen);
        pass->GetState().GetCachedStates(7, states);
    }

    bool Ready() const { return pass != nullptr && chosen[1] != nullptr && chosen[1]->GetGpuProgram() != nullptr; }
};

// Built on the first call. Both benchmarks call it before their timed loop, so the set-up is not
// measured.
PassBench& Bench()
{
    static PassBench s_Bench;
    return s_Bench;
}

// The passes the device's statistics counted as set.
int32_t SetPasses(PassBench& bench)
{
    return bench.device->GetFrameStats().GetDrawStats().setPassCalls;
}

// Items are the passes the device recorded, not the calls made. If each call records one, three
// iterations give 30,000 set passes, or 10,000 per iteration.
void ReportSetPasses(benchmark::State& state, int32_t passes)
{
    state.counters["set passes"] = double(passes);
    state.SetItemsProcessed(passes);
}

void ApplyPassUnchangedKeywords(benchmark::State& state)
{
    PassBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES pass");
    ShaderPassContext& context = GetGlobalPassContext();
    int32_t channels = 0;
    // The device's count runs on across benchmarks and already holds the constructor's
    // application, so only the difference belongs to this run.
    const int32_t before = SetPasses(bench);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            channels += ShaderPass::ApplyPass(*Opaque(bench.pass), 7, bench.material, context, nullptr, nullptr);
    // Uses the summed results, so that the compiler cannot drop the calls as unused.
    benchmark::DoNotOptimize(channels);
    ReportSetPasses(state, SetPasses(bench) - before);
}

void SetSameObjectsDirectly(benchmark::State& state)
{
    PassBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES pass");
    GfxThreadableDevice& device = *Opaque(static_cast<GfxThreadableDevice*>(bench.device));
    const ShaderPropertySheet* global = &GetGlobalPassContext().m_Properties;
    // Resolved once, before the timed loop: these are the lookups that the direct path is meant to
    // go without. Slots with no program stay null.
    GpuProgram* programs[kGfxShaderStageCount] = {};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {};
    for (int slot = 0; slot < kShaderProgramSlots; ++slot)
        if (bench.chosen[slot] != nullptr)
        {
            programs[slot] = bench.chosen[slot]->GetGpuProgram();
            parameters[slot] = bench.chosen[slot]->GetParameters();
        }
    const int32_t before = SetPasses(bench);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            // This path goes around ApplyPass, so it records the set pass itself; without this the
            // two sides' counts would not agree.
            device.RecordSetPass();
            // New arrays for each call, so their allocation is part of the measured cost. They
            // must live until SetShadersThreadable returns, as data points into them.
            dynamic_array<uint8_t> streams[2] = {dynamic_array<uint8_t>(kMemTempAlloc),
                                                 dynamic_array<uint8_t>(kMemTempAlloc)};
            const uint8_t* data[kGfxShaderStageCount] = {};
            for (int slot = 1; slot <= 2; ++slot)
            {
                parameters[slot]->PrepareValues(bench.material, global, streams[slot - 1], 0, nullptr, nullptr);
                // Taken after PrepareValues, because filling the array can move its storage. Slot
                // 1 uses stream 0 and slot 2 stream 1.
                data[slot] = streams[slot - 1].data();
            }
            device.SetShadersThreadable(programs, parameters, data);
            device.SetBlendState(bench.states.blend);
            device.SetDepthState(bench.states.depth);
            device.SetRasterState(bench.states.raster);
            device.SetStencilState(bench.states.stencil, bench.states.stencilRef);
        }
    ReportSetPasses(state, SetPasses(bench) - before);
}
} // namespace applybench
} // namespace

BENCHMARK(applybench::ApplyPassUnchangedKeywords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(applybench::SetSameObjectsDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The direct path comes first as the baseline. The set passes per iteration must agree, or the two
// times would not describe the same work.
ZORVA_BENCHMARK_MAIN(.pairs = {{"applybench::SetSameObjectsDirectly", "applybench::ApplyPassUnchangedKeywords"}},
                     .same = {"set passes/iteration"})
