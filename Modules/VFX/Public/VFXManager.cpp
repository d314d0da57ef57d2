/*
 * Drives all registered visual effects through a frame and owns the GPU resources they share. The
 * player loop calls Update, which turns the frame time into a step, lets the active effects record
 * into the frame batch, runs the update list and sorts the render list; each camera that begins
 * rendering then replays that list through ProcessCamera. Both do nothing until IsReady holds,
 * which needs compute support, at least one effect and the eight required kernels. Kernel indices
 * are looked up on first use and remembered in m_Kernels until a reset. Callbacks registered for
 * the class create and release the GPU buffers along with the engine graphics.
 */
#include "Modules/VFX/Public/VFXManager.h"

#include "Modules/VFX/Public/VFXManagerProperties.h"
#include "Modules/VFX/Public/VFXProfileScope.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Camera/CameraBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(VFXManager, 937362698, kTypeNoFlags, &VFXManager::InitializeClass, nullptr,
                                      &VFXManager::CleanupClass)

namespace
{
namespace vfxmanager
{
const char* const kManagerSource = "./Modules/VFX/Public/VFXManager.cpp";
constexpr float kDefaultFixedTimeStep = 1.0f / 60.0f;
constexpr float kDefaultMaxDeltaTime = 0.05f;
// Keeps a maximum delta that is a whole number of steps from rounding down to one step less.
constexpr double kMaxDeltaTimeSlack = 0.00001;
// Starting size of both batches' indirect arguments; they grow by themselves beyond it.
constexpr uint32_t kIndirectArgsCapacity = 32;

ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "VFX.Update");
ProfilerMarker s_ProcessCameraMarker(kProfilerCategoryRender, "VFX.ProcessCamera");

// The shader is a pointer to member, so the static table holds no shader itself and a lookup reads
// whatever reference the manager has at that moment.
struct KernelInfo
{
    const char* name;
    // Which of the manager's shaders holds it.
    PPtr<ComputeShader> VFXManager::*shader;
};

// A float of any size as an integer, toward minus infinity.
int32_t FloorToInt32(float value)
{
    const float floored = std::floor(value);
    // Written as a negation so that NaN also ends here; converting NaN or an out-of-range float to
    // an integer is undefined.
    if (!(floored > float(INT32_MIN)))
        return INT32_MIN;
    // INT32_MAX rounds up to 2147483648 as a float, which no longer fits, hence the >= instead of
    // >.
    return floored >= float(INT32_MAX) ? INT32_MAX : int32_t(floored);
}

// The hooks are plain functions registered for the class, not for an instance, so each one looks
// the manager up and does nothing when there is none.
void VFXUpdateHook()
{
    if (VFXManager* manager = GetVFXManager())
        manager->Update();
}

void ProcessCameraHook(Camera* camera)
{
    if (VFXManager* manager = GetVFXManager())
        manager->ProcessCamera(camera);
}

void CreateGPUResourcesHook()
{
    if (VFXManager* manager = GetVFXManager())
        manager->CreateGPUResources();
}

void ReleaseGPUResourcesHook()
{
    if (VFXManager* manager = GetVFXManager())
        manager->ReleaseGPUResources();
}

// Takes the object already in memory if there is one and otherwise loads it by its ID, so the
// first call may cost a load. An unset reference gives null without trying to load.
ComputeShader* ResolveShader(const PPtr<ComputeShader>& reference)
{
    if (ComputeShader* shader = reference.Dereference())
        return shader;
    return reference.IsNull() ? nullptr : object_cast<ComputeShader>(LoadObjectByInstanceID(reference.GetInstanceID()));
}
} // namespace vfxmanager
} // namespace

// Kernel names and shaders by slot, and the order in which the slots are looked up: the eight required ones first.
struct VFXKernelTable
{
    static const vfxmanager::KernelInfo& Get(VFXKernel kernel)
    {
        // Indexed directly by VFXKernel, so the rows must stay in the order of that enumeration.
        static const vfxmanager::KernelInfo kKernels[kVFXKernelCount] = {
            {"CSVFXIndirectArgs", &VFXManager::m_IndirectShader},
            {"CSVFXCopyBuffer", &VFXManager::m_CopyBufferShader},
            {"CSVFXInitDeadListBuffer", &VFXManager::m_CopyBufferShader},
            {"CSVFXZeroInitBuffer", &VFXManager::m_CopyBufferShader},
            {"BitonicSort128", &VFXManager::m_SortShader},
            {"BitonicSort1024", &VFXManager::m_SortShader},
            {"BitonicSort4096", &VFXManager::m_SortShader},
            {"BitonicPrePass", &VFXManager::m_SortShader},
            {"MergePass", &VFXManager::m_SortShader},
            {"MergeFinalPass", &VFXManager::m_SortShader},
        };
        return kKernels[kernel];
    }
    static constexpr VFXKernel kRequired[8] = {
        kVFXKernelIndirectArgs,    kVFXKernelCopyBuffer,      kVFXKernelBitonicSort128, kVFXKernelBitonicSort1024,
        kVFXKernelBitonicSort4096, kVFXKernelBitonicPrePass, kVFXKernelMergePass,      kVFXKernelMergeFinalPass};
    // Looked up like the others, but their absence does not stop the effects from running.
    static constexpr VFXKernel kOptional[2] = {kVFXKernelInitDeadListBuffer, kVFXKernelZeroInitBuffer};
};

VFXManager::VFXManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Effects(kMemVFX), m_FrameBatch(kMemVFX), m_ImmediateBatch(kMemVFX),
      m_FixedTimeStep(vfxmanager::kDefaultFixedTimeStep), m_MaxDeltaTime(vfxmanager::kDefaultMaxDeltaTime)
{
    std::fill(m_Kernels, m_Kernels + kVFXKernelCount, kVFXKernelUnresolved);
    // The step limit is derived from the two times above and has to be recomputed whenever either
    // changes.
    UpdateMaxStepCount();
}

VFXManager::~VFXManager()
{
    // Normally released by the engine's clean-up already.
    ReleaseGPUResources();
}

// The names and the order make up the stored layout, so moving or renaming a field affects data
// already saved. The step limit is not stored; it is derived again after reading.
template <class TransferFunction> void VFXManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_IndirectShader, "m_IndirectShader");
    transfer.Transfer(m_CopyBufferShader, "m_CopyBufferShader");
    transfer.Transfer(m_SortShader, "m_SortShader");
    transfer.Transfer(m_RenderPipeSettingsPath, "m_RenderPipeSettingsPath");
    transfer.Align();
    transfer.Transfer(m_FixedTimeStep, "m_FixedTimeStep");
    transfer.Transfer(m_MaxDeltaTime, "m_MaxDeltaTime");
    if (transfer.IsReading())
        UpdateMaxStepCount();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VFXManager)

void VFXManager::UpdateMaxStepCount()
{
    // A fixed step that is no step at all allows one.
    if (!(m_FixedTimeStep > 0.0f))
    {
        m_MaxStepCount = 1;
        return;
    }
    // With the defaults, (0.05 + 0.00001) / (1/60) is about 3.0006, which gives 3 steps. The lower
    // bound of 1 also keeps the clamp range in ComputeTimeStep valid.
    const float steps = float((double(m_MaxDeltaTime) + vfxmanager::kMaxDeltaTimeSlack) / double(m_FixedTimeStep));
    m_MaxStepCount = std::max(vfxmanager::FloorToInt32(steps), 1);
}

void VFXManager::InitializeClass()
{
    using namespace vfxmanager;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_VFXUpdate] = &VFXUpdateHook;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.shutdownBegin.Register(&ReleaseGPUResourcesHook);
    callbacks.initializedEngineGraphics.Register(&CreateGPUResourcesHook);
    callbacks.cleanupEngineGraphics.Register(&ReleaseGPUResourcesHook);
    callbacks.beginCameraRender.Register(&ProcessCameraHook);
}

// Mirrors InitializeClass: a callback added there must be removed here too, or it stays registered
// after the class is gone.
void VFXManager::CleanupClass()
{
    using namespace vfxmanager;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_VFXUpdate] = nullptr;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.shutdownBegin.Unregister(&ReleaseGPUResourcesHook);
    callbacks.initializedEngineGraphics.Unregister(&CreateGPUResourcesHook);
    callbacks.cleanupEngineGraphics.Unregister(&ReleaseGPUResourcesHook);
    callbacks.beginCameraRender.Unregister(&ProcessCameraHook);
}

// The graphics callback does nothing while no manager exists, so a manager loaded after it has to
// create its buffers here.
void VFXManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The player starts its graphics before it loads the global managers.
    if (IsEngineGraphicsInitialized() && HasGfxDevice())
        CreateGPUResources();
}

void VFXManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Unresolved slots are looked up again at the next IsReady, which also gives a kernel that was
    // remembered as absent another chance.
    for (VFXKernel kernel : VFXKernelTable::kRequired)
        m_Kernels[kernel] = kVFXKernelUnresolved;
}

void VFXManager::SetKernelShaders(ComputeShader* indirect, ComputeShader* copyBuffer, ComputeShader* sort)
{
    m_IndirectShader = indirect;
    m_CopyBufferShader = copyBuffer;
    m_SortShader = sort;
    // The optional kernels too: their indices were those of the old shaders.
    std::fill(m_Kernels, m_Kernels + kVFXKernelCount, kVFXKernelUnresolved);
}

ComputeShader* VFXManager::GetIndirectShader() const
{
    return vfxmanager::ResolveShader(m_IndirectShader);
}

ComputeShader* VFXManager::GetCopyBufferShader() const
{
    return vfxmanager::ResolveShader(m_CopyBufferShader);
}

ComputeShader* VFXManager::GetSortShader() const
{
    return vfxmanager::ResolveShader(m_SortShader);
}

// Stores a bare pointer without taking ownership or checking for duplicates: an effect registered
// twice would run twice in each pass. It must be unregistered before it is destroyed.
void VFXManager::RegisterEffect(VisualEffect& effect)
{
    m_Effects.push_back(&effect);
}

// Removes every occurrence and keeps the order of the rest; an effect that is not in the list
// changes nothing.
void VFXManager::UnregisterEffect(VisualEffect& effect)
{
    m_Effects.erase(std::remove(m_Effects.begin(), m_Effects.end(), &effect), m_Effects.end());
}

void VFXManager::ResetEffectsUsingAsset(const VisualEffectAsset& asset)
{
    // Compares instance IDs, so the effects need not hold a loaded asset. The length is read again
    // on each turn because the callee belongs to the effect.
    for (size_t i = 0; i < m_Effects.size(); ++i)
        if (m_Effects[i]->GetAssetInstanceID() == asset.GetInstanceID())
            m_Effects[i]->OnAssetDestroyed();
}

ComputeShader* VFXManager::GetKernelShader(VFXKernel kernel) const
{
    return vfxmanager::ResolveShader(this->*VFXKernelTable::Get(kernel).shader);
}

// A slot has three states: unresolved, -1 for absent, or the kernel index. The absent result is
// remembered as well, also when the shader could not be found, so the lookup is not repeated every
// frame; only resetting the slot makes it try again.
bool VFXManager::ResolveKernel(VFXKernel kernel)
{
    int32_t& slot = m_Kernels[kernel];
    if (slot == kVFXKernelUnresolved)
    {
        ComputeShader* shader = GetKernelShader(kernel);
        const int32_t name = vfxproperties::GetID(VFXKernelTable::Get(kernel).name);
        // Asked first so that an absent kernel is not reported.
        slot = shader != nullptr && shader->HasKernel(name) ? shader->FindKernel(name) : -1;
    }
    return slot >= 0;
}

// Stops at the first missing required kernel, leaving the later slots and the optional ones as
// they are. Once everything is resolved, a call costs little more than comparing the slots.
bool VFXManager::ResolveKernels()
{
    // Comes first because ResolveKernel turns kernel names into property IDs.
    vfxproperties::Initialize();
    for (VFXKernel kernel : VFXKernelTable::kRequired)
        if (!ResolveKernel(kernel))
            return false;
    for (VFXKernel kernel : VFXKernelTable::kOptional)
        ResolveKernel(kernel);
    return true;
}

bool VFXManager::IsReady()
{
    // Evaluated left to right: without compute support or effects no kernel is looked up, and so
    // no shader is loaded for it.
    return (GetGraphicsCaps().shaderCaps & kShaderRequireCompute) != 0 && !m_Effects.empty() && ResolveKernels();
}

// Advances the accumulator, so it must be called once per frame. With a step of 1/60, an empty
// accumulator and a delta of 0.01, 0.6 + 0.5 floors to 1 step and about -0.0067 is carried over,
// which the next frame pays back. A delta of 0.1 counts 6 steps, but with a limit of 3
// fixedDeltaTime is 0.05 and nothing is carried.
VFXTimeStep VFXManager::ComputeTimeStep(float deltaTime)
{
    VFXTimeStep step = {0, 0.0f, 0.0f};
    const float accumulated = m_TimeAccumulator + deltaTime;
    if (m_FixedTimeStep > 0.0f)
    {
        // The nearest whole number of steps, halves up; the remainder may be negative.
        const float steps = std::floor(accumulated / m_FixedTimeStep + 0.5f);
        // Without a step nothing is taken off, also for a step too long to count in (an infinite one).
        m_TimeAccumulator = steps != 0.0f ? accumulated - m_FixedTimeStep * steps : accumulated;
        // Reports the steps before the limit is applied, so it can exceed the number contained in
        // fixedDeltaTime, and it can be negative.
        step.stepNumber = vfxmanager::FloorToInt32(steps);
        // Surplus steps are dropped, not carried.
        const int32_t taken = std::clamp(step.stepNumber, 0, m_MaxStepCount);
        step.fixedDeltaTime = taken != 0 ? m_FixedTimeStep * float(taken) : 0.0f;
    }
    else
        m_TimeAccumulator = accumulated;
    // The variable delta is limited by the same maximum but does not depend on the accumulator; a
    // zero or negative frame time leaves it 0.
    if (deltaTime > 0.0f)
        step.deltaTime = std::max(std::min(deltaTime, m_MaxDeltaTime), 0.0f);
    return step;
}

// Indexing stays valid if a pass registers an effect and the array is reallocated; such an effect
// is still visited in the same pass. Effects without a game object or with an inactive one are
// passed over, and this is decided anew in each pass.
template <class Pass> void VFXManager::RunPass(Pass pass)
{
    // By position, reading the length again after every component.
    for (size_t i = 0; i < m_Effects.size(); ++i)
    {
        VisualEffect& effect = *m_Effects[i];
        const GameObject* gameObject = effect.GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
            pass(effect);
    }
}

void VFXManager::Update()
{
    // While not ready, neither the frame counter nor the time accumulator advances, so idle time
    // is not caught up later.
    if (!IsReady())
        return;
    VFXProfileScope scope(vfxmanager::s_UpdateMarker);
    ++m_FrameCounter;
    const TimeManager* time = GetTimeManagerPtr();
    const VFXTimeStep step = ComputeTimeStep(time != nullptr ? time->GetDeltaTime() : 0.0f);
    // Has to precede the passes: it empties the lists and clears the needed camera buffers that
    // the first pass collects.
    m_FrameBatch.Reset(FindMainCamera());
    // A pass of its own, so that the needs of all active effects are combined before the first one
    // records in the next pass.
    RunPass(
        [this](VisualEffect& effect)
        {
            effect.PrepareUpdate();
            if (const VisualEffectAsset* asset = effect.GetAsset())
                m_FrameBatch.AddNeededCameraBuffers(uint32_t(asset->GetInfos().m_Expressions.m_NeededMainCameraBuffers));
        });
    RunPass([this, &step](VisualEffect& effect)
            { effect.Update(step.fixedDeltaTime, step.deltaTime, m_FrameBatch); });
    // Runs after every effect has recorded, since the indirect arguments are uploaded once and
    // filled layer by layer for all of them together.
    m_FrameBatch.ProcessUpdateList();
    // Sorted once here; every camera then replays it as it is.
    m_FrameBatch.GetRenderList().Sort();
    RunPass([](VisualEffect& effect) { effect.PostUpdate(); });
}

// The list is executed but not emptied, so several cameras in one frame draw the same commands.
// The current camera is set only for the duration of the replay.
void VFXManager::ProcessCamera(Camera* camera)
{
    if (!IsReady())
        return;
    VFXProfileScope scope(vfxmanager::s_ProcessCameraMarker);
    m_CurrentCamera = camera;
    m_FrameBatch.GetRenderList().Execute();
    m_CurrentCamera = nullptr;
}

Texture* VFXManager::GetCameraBuffer(const VFXCameraInfo& cameraInfo, uint32_t bufferType)
{
    switch (bufferType)
    {
    case 0:
        return nullptr;
    case 1:
    case 2:
    case 4:
    {
        // Maps the bits 1, 2 and 4 to the texture slots 0, 1 and 2. A combination such as 3 has no
        // slot of its own and ends in the error below.
        const int32_t index = bufferType == 1 ? 0 : bufferType == 2 ? 1 : 2;
        return PPtr<Texture>::FromInstanceID(cameraInfo.textures[index]).Dereference();
    }
    default:
        DebugStringToFilePrintf(vfxmanager::kManagerSource, __LINE__, kLogModeError,
                                "Invalid value for bufferType: %x. One and only one type bit should be set",
                                bufferType);
        return nullptr;
    }
}

// Reached from the graphics callback and from AwakeFromLoad; a second call in a row changes
// nothing because the capacity is already 32.
void VFXManager::CreateGPUResources()
{
    m_FrameBatch.GetIndirectArgs().SetCapacity(vfxmanager::kIndirectArgsCapacity);
    m_ImmediateBatch.GetIndirectArgs().SetCapacity(vfxmanager::kIndirectArgsCapacity);
}

// May run several times, from shutdown, graphics clean-up and the destructor, so every pointer is
// nulled once its buffer is gone.
void VFXManager::ReleaseGPUResources()
{
    m_FrameBatch.GetIndirectArgs().Release(true, true);
    m_ImmediateBatch.GetIndirectArgs().Release(true, true);
    // The index buffers belong to the device and can only be deleted through it; when it no longer
    // exists the pointers are just dropped.
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_QuadIndexBuffer != nullptr)
            device.DeleteBuffer(m_QuadIndexBuffer);
        if (m_HexahedronIndexBuffer != nullptr)
            device.DeleteBuffer(m_HexahedronIndexBuffer);
    }
    m_QuadIndexBuffer = nullptr;
    m_HexahedronIndexBuffer = nullptr;
    if (m_SortScratchBuffer != nullptr)
        ZORVA_DELETE(m_SortScratchBuffer, kMemVFX);
    m_SortScratchBuffer = nullptr;
    // Recorded commands can refer to the buffers released above, so the lists must not be replayed
    // afterwards.
    m_FrameBatch.GetUpdateList().Reset();
    m_FrameBatch.GetRenderList().Reset();
    m_FrameBatch.GetIndirectArgs().ResetCount();
}

// Callers have to expect null: the hooks above and the buffer growth in VFXIndirectArgsBuffer test
// for it.
VFXManager* GetVFXManager()
{
    return object_cast<VFXManager>(GetManagerPtrFromContext(ManagerContext::kVFXManager));
}
