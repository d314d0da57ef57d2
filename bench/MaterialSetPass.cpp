// A material's colour set and its pass applied, against writing the same value into a property sheet and
// applying the same pass with it directly, in the same run on Mesa's llvmpipe. Each iteration makes 10,000
// rounds. The material path adds what drawing through a material costs: the saved entry, the copy-on-write
// check, the property-change test and the keyword join of the pass context; its state hash stays fresh (the
// colour drives no render state).

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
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
namespace materialbench
{
// Rounds inside one benchmark iteration. Both loops use it and both multiply it into their item
// counts, so the two sides report the same work per iteration.
constexpr int kRounds = 10000;

int32_t SelectInterface()
{
    return 3;
}

// One source serves both stages, chosen by the VERTEX and FRAGMENT defines. The two matrices it
// reads are declared in common.glsl, which the constructor writes, so a rename has to be made in
// both. The uniform's name also has to match the _Color property in the shader description and in
// the GetPropertyID call.
const char* const kGlsl = "#ifdef VERTEX\n"
                          "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                          "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                          "#endif\n"
                          "#ifdef FRAGMENT\n"
                          "uniform lowp vec4 _Color;\n"
                          "ZORVA_FRAGMENT_OUTPUT\n"
                          "void main() { ZORVA_FRAG_COLOR = _Color; }\n"
                          "#endif\n";

// What the two benchmarks share. The constructor fills it in stages and returns at the first stage
// that fails, which leaves material and sheet null for Ready to notice.
struct MaterialBench
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    ShaderPass* pass = nullptr;
    ShaderPropertySheet* sheet = nullptr;
    int32_t color = -1;
    int32_t subShader = 0;
    // The state hash, read once during setup and passed to ApplyPass in each direct round. It may
    // stay fixed because the loops change only _Color; a property that drives render state, such
    // as _SrcBlend, would need a new hash after each change.
    uint32_t stateKey = 0;

    MaterialBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        // A context that is missing or cannot be made current ends the setup before any device is
        // asked for. The benchmarks then report an error instead of timing nothing.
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
        CreateGlobalPassContext();

        // The folder lives until the constructor ends, so both files are in place when
        // BuildShaderFromSource resolves the names common.glsl and pass.glsl against its path.
        TemporaryFolder folder;
        folder.WriteFile("common.glsl", "precision highp float;\nuniform highp mat4 zorva_ObjectToWorld;\n"
                                        "uniform highp mat4 zorva_MatrixVP;\n");
        folder.WriteFile("pass.glsl", kGlsl);
        BuiltShader built;
        std::string error;
        // Two variants come from the same GLSL, one plain and one for KEY_A. The keyword thus
        // changes which variant is wanted without changing what is drawn, and it gives the keyword
        // join something to add.
        if (!BuildShaderFromSource("shader Bench/Material\ncommon common.glsl\nproperty _Color color 1 0 0 1\n"
                                   "property _SrcBlend float 1\nsubshader\npass\nsrc [_SrcBlend]\n"
                                   "variant pass.glsl\nvariant pass.glsl KEY_A\n",
                                   folder.Path(), {{9, 4}}, built, error))
            return;
        // The built shader is written out, joined with its blobs and read back into a new object,
        // so the benchmark runs on a shader that came through the loading path and not on the
        // builder's own object.
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToArray(*built.shader, written);
        const std::vector<uint8_t> stored =
            SpliceShaderBlobSection(*built.shader, std::vector<uint8_t>(written.begin(), written.end()), built.blobs);
        // The builder's object is finished with once the spliced bytes stand in a vector of their
        // own; from here on only the loaded shader is used.
        DeleteObjectAndUnregister(built.shader);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.data(), stored.data() + stored.size());
        // The object is produced empty, then filled from the bytes, and only then given PostRead
        // and AwakeFromLoad, which need the fields that the read has set.
        shader = static_cast<Shader*>(Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone,
                                                      kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*shader, cache, 0, bytes.size());
        shader->PostRead();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        if (!shader->IsSupported())
            return;
        color = GetPropertyID("_Color");
        subShader = shader->GetActiveSubShaderIndex();
        // Pass 0 of the active subshader is also what SetPass(0, ..., subShader) names on the
        // material, so both benchmarks apply the same pass.
        pass = shader->GetShaderImpl()->GetActiveSubShader().GetPass(0);
        material = Material::CreateMaterial(shader, 0);
        // Enabled before the property sheet and the state hash are taken below, and before the
        // direct benchmark reads the material's keyword set.
        material->EnableKeyword("KEY_A");
        device->BeginFrame();
        // The direct path applies the same pass with the same keywords, sheet and state key.
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        sheet = ShaderPropertySheet::Create(kMemTempAlloc, data->GetProperties());
        stateKey = data->GetStateHash();
        data->Release();
        // One application outside the timed loops, so that what the first use of the pass costs
        // falls into the setup and not into whichever benchmark runs first.
        material->SetPass(0, GetGlobalPassContext(), subShader);
    }

    // These two stand for the whole setup: the colour's ID, the subshader and the pass are all
    // assigned before the material, and the sheet comes after it.
    bool Ready() const { return material != nullptr && sheet != nullptr; }
};

MaterialBench& Bench()
{
    // Built on the first call, which each benchmark makes before its timed loop. A setup that
    // failed is not tried again: the second benchmark finds the same unready object.
    static MaterialBench s_Bench;
    return s_Bench;
}

// Red climbs from 0 to 1 over 256 rounds while green falls: round 51 gives 0.2 and 0.8, round 255
// gives 1 and 0, and round 256 starts again at 0 and 1. Neighbouring rounds always differ, so each
// set is a real change.
ColorRGBAf RoundColor(int i)
{
    const float v = float(i & 255) / 255.0f;
    return ColorRGBAf(v, 1.0f - v, 0.5f, 1.0f);
}

void MaterialSetColorAndPass(benchmark::State& state)
{
    MaterialBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES material");
    Material& material = *Opaque(bench.material);
    ShaderPassContext& context = GetGlobalPassContext();
    int32_t channels = 0;
    for (auto _ : state)
        for (int i = 0; i < kRounds; ++i)
        {
            material.SetColor(bench.color, RoundColor(i));
            channels += material.SetPass(0, context, bench.subShader);
        }
    Keep(channels);
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void SheetSetVectorAndApplyPass(benchmark::State& state)
{
    MaterialBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES material");
    ShaderPropertySheet& sheet = *Opaque(bench.sheet);
    ShaderPassContext& context = GetGlobalPassContext();
    // A reference into the global pass context, so the join below changes the set that ApplyPass
    // sees through the context.
    ShaderKeywordSet& keywords = context.m_Keywords;
    // Copied once before the loop; the direct path does not ask the material for its keywords in
    // each round.
    const ShaderKeywordSet wanted = bench.material->GetKeywordSet();
    int32_t channels = 0;
    for (auto _ : state)
        for (int i = 0; i < kRounds; ++i)
        {
            const ColorRGBAf value = RoundColor(i);
            sheet.SetVector(bench.color, value.GetPtr());
            // The context's set is saved before the join and put back after the pass. Without this
            // KEY_A would stay on in the context that the material benchmark also uses.
            const ShaderKeywordSet previous = keywords;
            keywords |= wanted;
            channels += ShaderPass::ApplyPass(*Opaque(bench.pass), bench.stateKey, &sheet, context, nullptr, nullptr);
            keywords = previous;
        }
    Keep(channels);
    state.SetItemsProcessed(state.iterations() * kRounds);
}
} // namespace materialbench
} // namespace

// UseRealTime adds "/real_time" to the registered name, and the macro keeps the namespace in it,
// so the pair below has to spell out both.
BENCHMARK(materialbench::SheetSetVectorAndApplyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(materialbench::MaterialSetColorAndPass)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"materialbench::SheetSetVectorAndApplyPass/real_time",
                                "materialbench::MaterialSetColorAndPass/real_time"}},
                     .same = {"items"})
