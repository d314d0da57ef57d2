// One visual effect of 65,536 particles on Mesa's llvmpipe (OpenGL ES 3.1): each frame the effects' update (the
// sample's update kernel, the counter copies and the indirect-argument fill), the camera's replay of the render
// list (the camera-sorted update and the sort of every particle) and the indirect quad draw of the effect's
// renderer. Against it, the same kernels, copies, sort passes and draw issued straight to the compute shaders and
// the device on buffers of the same layout. Both sides wait for the GPU at the end of each frame by reading their
// draw's arguments back, and count the quads those arguments draw.

#include "Modules/VFX/Public/Systems/VFXParticleSystem.h"
#include "Modules/VFX/Public/VFXIndirectArgsBuffer.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"
#include "Tools/build-player-data/VFXManagerSource.h"
#include "Tools/build-player-data/VisualEffectSource.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace vfxbench
{
constexpr uint32_t kParticles = 65536;
constexpr uint32_t kSortChunk = 4096;
constexpr uint32_t kGroups = kParticles / 64;

double s_Now = 1000.0;
double FakeClock()
{
    return s_Now;
}

std::string Source(const char* file)
{
    return std::string(ZORVA_SOURCE_DIR) + "/" + file;
}

ComputeShader* Kernel(const std::string& path)
{
    std::string error;
    ComputeShader* shader = BuildComputeShaderFromFile(path, path.substr(path.rfind('/') + 1), error);
    if (shader != nullptr)
        shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}

void SetWord(ComputeShader& shader, const char* name, uint32_t value)
{
    shader.SetValue(GetPropertyID(name), sizeof(value), &value);
}
void SetBuffer(ComputeShader& shader, int32_t kernel, const char* name, const ComputeBuffer& buffer)
{
    shader.SetBuffer(kernel, GetPropertyID(name), buffer.GetID());
}
int32_t KernelOf(ComputeShader& shader, const char* name)
{
    return shader.FindKernel(GetPropertyID(name));
}

// The quads a draw's five argument words draw.
uint32_t QuadsOf(const uint32_t (&words)[5])
{
    return words[1] <= 1 ? words[0] / 6 : words[1] * 2048;
}

struct Bench
{
    glesbench::BenchDevice gles;
    VFXManager* manager = nullptr;
    std::vector<ComputeShader*> managerShaders;
    std::vector<ComputeShader*> kernels;
    Shader* output = nullptr;
    TimeManager* time = nullptr;
    VisualEffectAsset* asset = nullptr;
    VisualEffect* effect = nullptr;
    VFXParticleSystem* particles = nullptr;
    Camera* camera = nullptr;

    // The straight side's buffers, laid out as the effect's.
    std::unique_ptr<ComputeBuffer> attributes, deadList, deadCount, alive, sortA, sortB, entries, counts, arguments,
        additional;
    Material* material = nullptr;

    Bench()
    {
        // OpenGL ES 3.1 at least: the highest level the context gives.
        if (!gles.Start(false, 6) || (GetGraphicsCaps().shaderCaps & kShaderRequireCompute) == 0)
            return;
        std::string error;
        manager = MakeVFXManagerRecord(Source("content/player/shaders"), managerShaders, error);
        if (manager == nullptr)
            return;
        for (ComputeShader* shader : managerShaders)
            shader->AwakeFromLoad(kDidLoadFromDisk);
        SetManagerInSlot(ManagerContext::kVFXManager, manager);
        manager->CreateGPUResources();
        if (!MakeSampleVisualEffectKernels(Source("content/player/shaders"), kernels, error))
            return;
        for (ComputeShader* shader : kernels)
            shader->AwakeFromLoad(kDidLoadFromDisk);
        // The particles stand still on a grid: the work stays the same from frame to frame on both sides.
        ComputeShader* grid = Kernel(Source("Tools/build-player-data/Tests/VFXGridInit.compute"));
        output = glesbench::LoadShader(Source("content/player/shaders/VFX-Sparks.shader"));
        if (grid == nullptr || output == nullptr)
            return;
        kernels.push_back(grid);
        TimeManager::SetRealTimeSource(&FakeClock);
        time = CreateObjectFromCode<TimeManager>();
        time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, time);
        MakeEffect();
        MakeStraightSide();
    }

    void MakeEffect()
    {
        SampleVisualEffectProcessors processors =
            SampleVisualEffectProcessorsOf({kernels[0], kernels[1], kernels[2]}, output, nullptr, nullptr);
        processors.initialize = kernels[3];
        asset = MakeSampleVisualEffectAsset(processors);
        asset->GetInfos().m_Expressions.Refresh();
        VFXPropertySheetExpressionValues& sheet = asset->GetInfos().m_PropertySheet;
        sheet.m_Float.m_Array[0].m_Value = 0.0f;
        sheet.m_Float.m_Array[1].m_Value = 1e9f;
        sheet.m_Vector2f.m_Array[0].m_Value = Vector2f(float(kParticles), float(kParticles));
        VFXSystemDesc& system = asset->GetSystemDescs()[1];
        for (VFXGPUBufferDesc& buffer : asset->GetInfos().m_Buffers)
            if (buffer.capacity == system.capacity)
            {
                buffer.size = buffer.size / system.capacity * kParticles;
                buffer.capacity = kParticles;
            }
        system.capacity = kParticles;
        asset->RebuildDefaultAttributeBuffer();

        GameObject& eye = CreateGameObject("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        eye.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        camera = eye.QueryComponent<Camera>();
        GameObject& go = CreateGameObject("Effect", "Transform", static_cast<const char*>(nullptr));
        effect = static_cast<VisualEffect*>(AddComponent(go, TypeOf<VisualEffect>(), nullptr, nullptr));
        effect->SetResetSeedOnPlay(false);
        effect->RebuildFromAsset(asset);
        effect->SetCulled(false);
        if (effect->GetSystems().size() > 1)
            particles = static_cast<VFXParticleSystem*>(effect->GetSystems()[1]);
        // The first frame spawns and places every particle.
        Frame();
    }

    void MakeStraightSide()
    {
        auto buffer = [](uint64_t count, uint64_t stride, uint32_t type)
        { return std::make_unique<ComputeBuffer>(count, stride, type, 0); };
        attributes = buffer(9 * kParticles, 4, 1);
        deadList = buffer(kParticles, 4, 2);
        deadCount = buffer(1, 4, 1);
        alive = buffer(kParticles, 4, 2);
        sortA = buffer(kParticles, 8, 1);
        sortB = buffer(kParticles, 8, 1);
        entries = buffer(1, 16, 1);
        counts = buffer(1, 4, 1);
        arguments = buffer(5, 4, 256);
        additional = buffer(1, 8, 1);
        // The grid the effect's first frame made: still, alive, living "forever".
        std::vector<uint32_t> words(9 * kParticles, 0);
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            const uint32_t cell = i % 64;
            const float x = float(cell % 8) * 0.25f - 0.875f, y = float(cell / 8) * 0.25f - 0.875f, life = 1e9f;
            std::memcpy(&words[i * 3], &x, 4);
            std::memcpy(&words[i * 3 + 1], &y, 4);
            std::memcpy(&words[6 * kParticles + i * 2 + 1], &life, 4);
            words[8 * kParticles + i] = 1;
        }
        attributes->SetData(words.data(), words.size() * 4, 0);
        deadList->SetCounterValue(0);
        const uint32_t none = 0, quadEntry[4] = {2, 0, 0, 0};
        deadCount->SetData(&none, 4, 0);
        entries->SetData(quadEntry, sizeof(quadEntry), 0);
        // The effect's output material, drawing from this side's buffers.
        if (particles != nullptr && !particles->GetOutputRecords().empty() &&
            particles->GetOutputRecords()[0].material != nullptr)
        {
            material = Material::CreateMaterial(output, 0);
            material->CopyPropertiesFromMaterial(*particles->GetOutputRecords()[0].material);
            material->SetBuffer(GetPropertyID("attributeBuffer"), attributes->GetID());
            material->SetBuffer(GetPropertyID("indirectBuffer"), alive->GetID());
        }
    }

    bool Ready() const { return particles != nullptr && material != nullptr && kernels.size() == 4; }

    // Reads the five argument words at the byte offset, which waits for the GPU.
    static void ReadArguments(const ComputeBuffer& buffer, uint32_t offset, uint32_t (&words)[5])
    {
        GetGfxDevice().GetComputeBufferData(buffer.GetBuffer(), words, sizeof(words), offset);
    }

    // The effect's frame: update, the camera's replay and the renderer's draw of its one output.
    uint32_t Frame()
    {
        s_Now += 1.0 / 60.0;
        time->Update();
        manager->Update();
        manager->ProcessCamera(camera);
        uint32_t words[5] = {};
        if (particles == nullptr)
            return 0;
        const VFXParticleSystem::Output& out = particles->GetOutputRecords()[0];
        const VFXRenderCallback callback = particles->GetRenderCallback(out.material, 3);
        const int32_t channels =
            out.material->SetPass(0, GetGlobalPassContext(), out.material->GetShader()->GetActiveSubShaderIndex());
        if (callback.draw != nullptr && channels >= 0)
            callback.draw(callback.userData, uint32_t(channels));
        if (ComputeBuffer* args = manager->GetFrameBatch().GetIndirectArgs().GetIndirectArgsBuffer())
            ReadArguments(*args, out.argsSlot * 20, words);
        return QuadsOf(words);
    }

    // The same frame straight to the kernels and the device.
    uint32_t StraightFrame()
    {
        ComputeShader& update = *kernels[1];
        alive->SetCounterValue(0);
        SetBuffer(update, 0, "attributeBuffer", *attributes);
        SetBuffer(update, 0, "deadList", *deadList);
        SetBuffer(update, 0, "indirectBuffer", *alive);
        SetWord(update, "nbMax", kParticles);
        SetWord(update, "dispatchWidth", kGroups);
        const float dt = 1.0f / 60.0f, gravity[3] = {0, -2, 0};
        update.SetValue(GetPropertyID("deltaTime"), 4, &dt);
        update.SetValue(GetPropertyID("gravity"), 12, gravity);
        update.Dispatch(0, kGroups, 1, 1);
        ComputeBuffer::CopyCount(deadList.get(), deadCount.get(), 0);
        ComputeBuffer::CopyCount(alive.get(), counts.get(), 0);

        ComputeShader& indirect = *manager->GetIndirectShader();
        const int32_t fill = KernelOf(indirect, "CSVFXIndirectArgs");
        SetBuffer(indirect, fill, "inputCpuBuffer", *entries);
        SetBuffer(indirect, fill, "inputGpuBuffer", *counts);
        SetBuffer(indirect, fill, "outputIndirectArgs", *arguments);
        SetBuffer(indirect, fill, "outputAdditional", *additional);
        SetWord(indirect, "maxNb", 1);
        SetWord(indirect, "offset", 0);
        indirect.Dispatch(fill, 1, 1, 1);

        ComputeShader& keys = *kernels[2];
        SetBuffer(keys, 0, "attributeBuffer", *attributes);
        SetBuffer(keys, 0, "indirectBuffer", *alive);
        SetBuffer(keys, 0, "deadListCount", *deadCount);
        SetBuffer(keys, 0, "sortBufferA", *sortA);
        SetWord(keys, "nbMax", kParticles);
        SetWord(keys, "dispatchWidth", kGroups);
        const Vector3f eye = camera->GetGameObject().GetTransformPtr()->GetPosition();
        keys.SetValue(GetPropertyID("cameraPosition"), 12, &eye.x);
        keys.Dispatch(0, kGroups, 1, 1);

        // Chunks of 4096 sorted in shared memory, then merges of runs of 4096 up to all of them, the last one
        // writing the indices into the list the draw reads.
        ComputeShader& sort = *manager->GetSortShader();
        auto pass = [&](const char* kernelName, ComputeBuffer& input, ComputeBuffer& sorted, uint32_t width,
                        int32_t subArray)
        {
            const int32_t kernel = KernelOf(sort, kernelName);
            SetWord(sort, "dispatchWidth", width);
            SetWord(sort, "elementCount", kParticles);
            if (subArray > 0)
                SetWord(sort, "subArraySize", uint32_t(subArray));
            SetBuffer(sort, kernel, "inputSequence", input);
            SetBuffer(sort, kernel, "sortedSequence", sorted);
            SetBuffer(sort, kernel, "deadElementCount", *deadCount);
            sort.Dispatch(kernel, width, 1, 1);
        };
        pass("BitonicPrePass", *sortA, *sortB, kParticles / kSortChunk, -1);
        pass("MergePass", *sortB, *sortA, kGroups, 4096);
        pass("MergePass", *sortA, *sortB, kGroups, 8192);
        pass("MergePass", *sortB, *sortA, kGroups, 16384);
        pass("MergeFinalPass", *sortA, *alive, kGroups, 32768);

        const int32_t channels =
            material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex());
        if (channels >= 0)
            DrawUtil::DrawProceduralIndexedIndirect(kDrawTopologyTriangles, manager->GetQuadIndexBuffer(),
                                                    arguments->GetBuffer(), 0);
        uint32_t words[5] = {};
        ReadArguments(*arguments, 0, words);
        return QuadsOf(words);
    }
};

Bench& Get()
{
    static Bench s_Bench;
    return s_Bench;
}

void EffectFrames(benchmark::State& state)
{
    Bench& bench = Get();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES 3.1 device or no effect");
    uint32_t quads = 0;
    for (auto _ : state)
        quads = Opaque(&bench)->Frame();
    state.counters["quads"] = double(quads);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void StraightDeviceFrames(benchmark::State& state)
{
    Bench& bench = Get();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES 3.1 device or no effect");
    uint32_t quads = 0;
    for (auto _ : state)
        quads = Opaque(&bench)->StraightFrame();
    state.counters["quads"] = double(quads);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

} // namespace vfxbench
} // namespace

BENCHMARK(vfxbench::StraightDeviceFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(vfxbench::EffectFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"vfxbench::StraightDeviceFrames/real_time", "vfxbench::EffectFrames/real_time"}},
                     .same = {"items", "quads"})
