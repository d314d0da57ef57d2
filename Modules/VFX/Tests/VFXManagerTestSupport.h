#pragma once
// Shared by the visual-effect manager tests: the manager's stored settings as a layout of their own, a manager
// made in its slot, and a recording compute device on which the manager's three shaders are made from code, with
// every kernel's dispatches, uploads and profiling scopes kept by name.

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ComputeShaderTestSupport.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vfxtest
{
// The manager's six stored fields, in their order.
struct StoredVFXManager
{
    PPtr<ComputeShader> m_IndirectShader;
    PPtr<ComputeShader> m_CopyBufferShader;
    PPtr<ComputeShader> m_SortShader;
    core::string m_RenderPipeSettingsPath;
    float m_FixedTimeStep = 1.0f / 60.0f;
    float m_MaxDeltaTime = 0.05f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_IndirectShader, "m_IndirectShader");
        transfer.Transfer(m_CopyBufferShader, "m_CopyBufferShader");
        transfer.Transfer(m_SortShader, "m_SortShader");
        transfer.Transfer(m_RenderPipeSettingsPath, "m_RenderPipeSettingsPath");
        transfer.Align();
        transfer.Transfer(m_FixedTimeStep, "m_FixedTimeStep");
        transfer.Transfer(m_MaxDeltaTime, "m_MaxDeltaTime");
    }
};

// The kernels of each of the manager's shaders and the buffers each binds, by name.
struct KernelSpec
{
    const char* name;
    std::vector<const char*> buffers;
};
inline const std::vector<KernelSpec>& IndirectKernels()
{
    static const std::vector<KernelSpec> kernels = {
        {"CSVFXIndirectArgs", {"inputCpuBuffer", "inputGpuBuffer", "outputIndirectArgs", "outputAdditional"}}};
    return kernels;
}
inline const std::vector<KernelSpec>& CopyKernels()
{
    static const std::vector<KernelSpec> kernels = {{"CSVFXCopyBuffer", {"dstBuffer", "srcBuffer"}},
                                                    {"CSVFXInitDeadListBuffer", {"dstStructBuffer"}},
                                                    {"CSVFXZeroInitBuffer", {"dstBuffer"}}};
    return kernels;
}
inline const std::vector<KernelSpec>& SortKernels()
{
    static const std::vector<KernelSpec> kernels = []
    {
        std::vector<KernelSpec> list;
        for (const char* name :
             {"BitonicSort128", "BitonicSort1024", "BitonicSort4096", "BitonicPrePass", "MergePass", "MergeFinalPass"})
            list.push_back({name, {"inputSequence", "sortedSequence", "deadElementCount"}});
        return list;
    }();
    return kernels;
}
// The integer values the kernels read, one word each in the constant buffer "VFXValues"; the buffers' word counts
// come as Metal kernels read them.
inline const std::vector<const char*>& KernelValueNames()
{
    static const std::vector<const char*> names = {
        "maxNb",          "offset",         "dstOffset",          "srcOffset",
        "size",           "elementCount",   "subArraySize",       "dispatchWidth",
        "nbSpawned",      "spawnIndex",     "systemSeed",         "nbMax",
        "dstBufferWords", "srcBufferWords", "inputSequenceWords", "deadElementCountWords"};
    return names;
}

// A recording compute device that makes one program per kernel, named by the kernel's code, and keeps every
// dispatch with the values and buffers it was sent, every upload and every profiling scope.
class VFXComputeDevice : public computetest::ComputeDevice
{
public:
    struct Dispatch
    {
        std::string kernel;
        uint32_t x, y, z;
        std::map<std::string, uint32_t> values;
        std::map<std::string, uint32_t> buffers;
        // Profiling scopes open around it, innermost last.
        std::vector<std::string> scopes;
    };
    struct Upload
    {
        const GfxBuffer* buffer;
        std::vector<uint32_t> words;
        size_t offset;
    };

    void* CreateComputeProgram(const uint8_t* data, size_t size) override
    {
        RecordingGfxDevice::CreateComputeProgram(data, size);
        m_Programs.emplace_back(reinterpret_cast<const char*>(data), size);
        return &m_Programs.back();
    }
    void DispatchComputeProgram(void* program, uint32_t x, uint32_t y, uint32_t z) override
    {
        RecordingGfxDevice::DispatchComputeProgram(program, x, y, z);
        Dispatch dispatch{*static_cast<const std::string*>(program), x, y, z, {}, {}, m_Scopes};
        const std::vector<const char*>& names = KernelValueNames();
        for (size_t i = 0; i < names.size() && (i + 1) * 4 <= sentData.size(); ++i)
            dispatch.values[names[i]] = uint32_t(computetest::IntAt(sentData, i * 4));
        for (const std::vector<KernelSpec>* kernels : {&IndirectKernels(), &CopyKernels(), &SortKernels()})
            for (const KernelSpec& spec : *kernels)
                if (dispatch.kernel == spec.name)
                    for (size_t i = 0; i < spec.buffers.size(); ++i)
                        dispatch.buffers[spec.buffers[i]] = sentResources.buffers[i];
        dispatches.push_back(dispatch);
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        RecordingGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        Upload upload{buffer, std::vector<uint32_t>(size / 4), offset};
        std::memcpy(upload.words.data(), data, upload.words.size() * 4);
        uploads.push_back(upload);
    }
    void BeginProfileEvent(const ProfilerMarker* marker) override
    {
        RecordingGfxDevice::BeginProfileEvent(marker);
        m_Scopes.push_back(marker->name);
    }
    void EndProfileEvent(const ProfilerMarker* marker) override
    {
        RecordingGfxDevice::EndProfileEvent(marker);
        if (!m_Scopes.empty() && m_Scopes.back() == marker->name)
            m_Scopes.pop_back();
        else
            unbalancedScopes = true;
    }
    // Procedural indexed draws: (index count, instance count).
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                               int32_t instanceCount) override
    {
        RecordingGfxDevice::DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
        indexedDraws.push_back({indexCount, instanceCount});
    }
    // The uploads to one compute buffer.
    std::vector<Upload> UploadsTo(const ComputeBuffer& buffer) const
    {
        std::vector<Upload> found;
        for (const Upload& upload : uploads)
            if (upload.buffer == buffer.GetBuffer())
                found.push_back(upload);
        return found;
    }
    void Clear()
    {
        ClearCalls();
        dispatches.clear();
        uploads.clear();
        indexedDraws.clear();
    }

    std::vector<std::pair<int32_t, int32_t>> indexedDraws;
    std::vector<Dispatch> dispatches;
    std::vector<Upload> uploads;
    bool unbalancedScopes = false;

private:
    std::deque<std::string> m_Programs;
    std::vector<std::string> m_Scopes;
};

// A shader of the recording device's renderer with the given kernels, each reading the integer values from one
// constant buffer and binding its buffers in order; a kernel's code is its name.
inline ComputeShader& MakeKernelShader(const std::vector<KernelSpec>& kernels, const char* skipped = nullptr)
{
    ComputeShaderVariant variant;
    ComputeShaderCB cb;
    cb.name = computetest::ID("VFXValues");
    cb.byteSize = int32_t(KernelValueNames().size() * 4);
    for (size_t i = 0; i < KernelValueNames().size(); ++i)
        cb.params.push_back(computetest::Param(KernelValueNames()[i], 1, int32_t(i * 4), 0, 1, 1));
    variant.constantBuffers.push_back(cb);
    for (const KernelSpec& spec : kernels)
    {
        if (skipped != nullptr && std::strcmp(spec.name, skipped) == 0)
            continue;
        ComputeShaderKernel kernel;
        kernel.name = computetest::ID(spec.name);
        kernel.code.assign(reinterpret_cast<const uint8_t*>(spec.name),
                           reinterpret_cast<const uint8_t*>(spec.name) + std::strlen(spec.name));
        kernel.cbs.push_back(computetest::Resource("VFXValues", 0));
        for (size_t i = 0; i < spec.buffers.size(); ++i)
            kernel.inBuffers.push_back(computetest::Resource(spec.buffers[i], int32_t(i)));
        variant.kernels.push_back(kernel);
    }
    return computetest::MakeComputeShader(variant);
}

// A manager in its slot, with the given stored settings; the caller destroys it with DestroyManager.
inline VFXManager& MakeManager(StoredVFXManager& stored)
{
    VFXManager* manager = CreateObjectFromCode<VFXManager>();
    ReadFromStoredLayout(stored, *manager, "VFXManager");
    SetManagerInSlot(ManagerContext::kVFXManager, manager);
    return *manager;
}
inline void DestroyManager(VFXManager& manager)
{
    SetManagerInSlot(ManagerContext::kVFXManager, nullptr);
    DestroyObjectHighLevel(&manager);
}

// The player data's three kernel shaders, built from their sources and awoken on the current device.
class PlayerKernelShaders
{
public:
    static constexpr const char* kFiles[3] = {"VFXIndirectArgs.compute", "VFXCopyBuffer.compute", "VFXSort.compute"};

    // False with the reason when a source does not build.
    bool Build(std::string& error)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_Shaders[i] = BuildComputeShaderFromFile(
                std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + kFiles[i], kFiles[i], error);
            if (m_Shaders[i] == nullptr)
                return false;
            m_Shaders[i]->AwakeFromLoad(kDidLoadFromDisk);
        }
        return true;
    }
    // The programs go while the device that made them is there.
    void Destroy()
    {
        for (ComputeShader*& shader : m_Shaders)
        {
            if (shader != nullptr)
                DeleteObjectAndUnregister(shader);
            shader = nullptr;
        }
    }
    StoredVFXManager Settings() const
    {
        StoredVFXManager stored;
        stored.m_IndirectShader = m_Shaders[0];
        stored.m_CopyBufferShader = m_Shaders[1];
        stored.m_SortShader = m_Shaders[2];
        return stored;
    }
    ComputeShader* Get(int i) const { return m_Shaders[i]; }

private:
    ComputeShader* m_Shaders[3] = {};
};

// The engine with the recording compute device, the manager's shaders made from code (a kernel may be left out
// of its shader) and the manager in its slot.
class VFXManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scope = std::make_unique<computetest::ComputeDeviceScope>(m_Device);
    }
    void TearDown() override
    {
        // Their game objects never made them join: they leave as they came.
        for (VisualEffect* effect : m_ManualEffects)
            if (GetVFXManager() != nullptr)
                GetVFXManager()->UnregisterEffect(*effect);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        if (m_Manager != nullptr)
            DestroyManager(*m_Manager);
        for (ComputeShader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Scope.reset();
        EXPECT_FALSE(m_Device.unbalancedScopes);
        EngineTest::TearDown();
    }

    // The manager with the three shaders; `skipped` names a kernel left out.
    VFXManager& Manager(const char* skipped = nullptr, float fixedTimeStep = 1.0f / 60.0f, float maxDeltaTime = 0.05f)
    {
        StoredVFXManager stored;
        stored.m_IndirectShader = Shader(IndirectKernels(), skipped);
        stored.m_CopyBufferShader = Shader(CopyKernels(), skipped);
        stored.m_SortShader = Shader(SortKernels(), skipped);
        stored.m_FixedTimeStep = fixedTimeStep;
        stored.m_MaxDeltaTime = maxDeltaTime;
        m_Manager = &MakeManager(stored);
        return *m_Manager;
    }
    ComputeShader* Shader(const std::vector<KernelSpec>& kernels, const char* skipped)
    {
        m_Shaders.push_back(&MakeKernelShader(kernels, skipped));
        return m_Shaders.back();
    }
    // A registered effect on a game object of its own, playing the asset; on an inactive game object it is
    // registered by hand.
    VisualEffect& Effect(VisualEffectAsset* asset, bool active = true)
    {
        GameObject& go = NewGameObject("Effect", active);
        m_GameObjects.push_back(&go);
        VisualEffect& effect = AddComponent<VisualEffect>(go);
        effect.RebuildFromAsset(asset);
        if (!active)
        {
            m_Manager->RegisterEffect(effect);
            m_ManualEffects.push_back(&effect);
        }
        return effect;
    }
    VisualEffectAsset& Asset()
    {
        m_Objects.push_back(CreateObjectFromCode<VisualEffectAsset>());
        return *static_cast<VisualEffectAsset*>(m_Objects.back());
    }
    // The dispatches of one kernel.
    std::vector<VFXComputeDevice::Dispatch> DispatchesOf(const char* kernel) const
    {
        std::vector<VFXComputeDevice::Dispatch> found;
        for (const VFXComputeDevice::Dispatch& dispatch : m_Device.dispatches)
            if (dispatch.kernel == kernel)
                found.push_back(dispatch);
        return found;
    }

    VFXComputeDevice m_Device;
    std::unique_ptr<computetest::ComputeDeviceScope> m_Scope;
    VFXManager* m_Manager = nullptr;
    std::vector<ComputeShader*> m_Shaders;
    std::vector<GameObject*> m_GameObjects;
    std::vector<VisualEffect*> m_ManualEffects;
    std::vector<Object*> m_Objects;
};
} // namespace vfxtest
