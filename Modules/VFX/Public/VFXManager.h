#pragma once
// The visual-effect module's global manager (manager slot 19). It holds the module's settings (the three compute
// shaders of its utility kernels, the fixed time step and the maximum delta time), keeps the active VisualEffect
// components and drives them once per frame from "PostLateUpdate/VFXUpdate": a fixed and a variable time step, the
// components' prepare, update and post-update passes, which record GPU work into the frame batch, then the batch's
// update list on compute. Every camera's rendering starts, before its culling, with the batch's render list. The
// manager also offers the systems GPU utilities (copies, dead lists, zero fills, sorts, indirect arguments) and
// the index buffers all particle outputs share. Main thread only; idle without compute shaders, without effects
// or while a required kernel is missing.

#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class ComputeBuffer;
class ComputeShader;
class GfxBuffer;
class Texture;
class VisualEffect;
class VisualEffectAsset;

// The kernel slots, in the manager's order.
enum VFXKernel : int32_t
{
    kVFXKernelIndirectArgs = 0,
    kVFXKernelCopyBuffer,
    kVFXKernelInitDeadListBuffer,
    kVFXKernelZeroInitBuffer,
    kVFXKernelBitonicSort128,
    kVFXKernelBitonicSort1024,
    kVFXKernelBitonicSort4096,
    kVFXKernelBitonicPrePass,
    kVFXKernelMergePass,
    kVFXKernelMergeFinalPass,
    kVFXKernelCount
};
// A kernel slot not looked up yet; -1 is looked up and absent.
constexpr int32_t kVFXKernelUnresolved = -2;

// One frame's time step: the whole fixed steps of the frame (n, before the maximum step count applies), the
// fixed-step time that every effect of update mode 0 receives and the clamped delta of mode 1.
struct VFXTimeStep
{
    int32_t stepNumber;
    float fixedDeltaTime;
    float deltaTime;
};

// Thread groups of a dispatch of count items: x by y, y above 1 only past 65535 groups.
struct VFXDispatchSize
{
    int32_t x;
    int32_t y;
};

// The block of a recorded sort command.
struct VFXSortParameters
{
    ComputeBuffer* inputSequence;
    ComputeBuffer* sortedSequence;
    ComputeBuffer* deadElementCount;
    int32_t kernel;
    int32_t groupsX;
    int32_t groupsY;
    uint32_t elementCount;
    // -1: none.
    int32_t subArraySize;
};

class VFXManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(VFXManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    VFXManager(MemLabelId label, ObjectCreationMode mode);
    ~VFXManager() override;

    // The class handlers: the player-loop system, the GPU resource events and the camera processing.
    static void InitializeClass();
    static void CleanupClass();

    // Makes the GPU resources when the device made its own before the manager was loaded.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The required kernels are looked up again (after a change of the shader references).
    void CheckConsistency() override;

    // Components of the manager's passes, in registration order; the manager does not own them.
    void RegisterEffect(VisualEffect& effect);
    // Every occurrence goes; the others keep their order.
    void UnregisterEffect(VisualEffect& effect);
    // The components playing the asset, which is about to go, let go of it.
    void ResetEffectsUsingAsset(const VisualEffectAsset& asset);

    // Compute shaders, an effect and every required kernel; false without a message otherwise.
    bool IsReady();
    // Looks up the kernel slots not looked up yet; false when a required one is absent.
    bool ResolveKernels();

    // The per-frame update of "PostLateUpdate/VFXUpdate".
    void Update();
    // The start of a camera's rendering: the frame batch's render list, with the camera as the current one.
    void ProcessCamera(Camera* camera);
    // The frame's steps from its scaled delta time; the remainder of the fixed-step clock carries over.
    VFXTimeStep ComputeTimeStep(float deltaTime);
    // The texture of one camera buffer type (1, 2 or 4) of a batch's camera information; null for 0, and with an
    // error for a value that is not one type bit.
    static Texture* GetCameraBuffer(const VFXCameraInfo& cameraInfo, uint32_t bufferType);

    // Engine events: GPU resources made and released.
    void CreateGPUResources();
    void ReleaseGPUResources();

    // The project's shaders of the indirect-arguments, buffer and sort kernels; every kernel is looked up again.
    void SetKernelShaders(ComputeShader* indirect, ComputeShader* copyBuffer, ComputeShader* sort);
    ComputeShader* GetIndirectShader() const;
    ComputeShader* GetCopyBufferShader() const;
    ComputeShader* GetSortShader() const;

    int32_t GetMaxStepCount() const { return m_MaxStepCount; }
    float GetFixedTimeStep() const { return m_FixedTimeStep; }
    float GetMaxDeltaTime() const { return m_MaxDeltaTime; }
    const core::string& GetRenderPipeSettingsPath() const { return m_RenderPipeSettingsPath; }
    // The remainder of the fixed-step clock.
    float GetTimeAccumulator() const { return m_TimeAccumulator; }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }
    // The camera whose render list runs; null outside a camera's processing.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    VFXFrameBatch& GetFrameBatch() { return m_FrameBatch; }
    VFXFrameBatch& GetImmediateBatch() { return m_ImmediateBatch; }
    const dynamic_array<VisualEffect*>& GetEffects() const { return m_Effects; }
    // The kernel's index in its shader, -1 when absent, kVFXKernelUnresolved before the look-up.
    int32_t GetKernelIndex(VFXKernel kernel) const { return m_Kernels[kernel]; }

    // GPU utilities. Each does nothing while a required kernel is missing; small jobs are done from the CPU.
    static VFXDispatchSize ComputeDispatchSize(uint32_t count, uint32_t groupSize);
    // size 32-bit words from src at srcOffset to dst at dstOffset.
    void CopyBuffer(ComputeBuffer& dst, uint32_t dstOffset, ComputeBuffer& src, uint32_t srcOffset, uint32_t size);
    // count - 1 down to 0, and the buffer's counter set to count.
    void InitializeDeadListBuffer(ComputeBuffer& buffer, uint32_t count);
    void ZeroInitializeBuffer(ComputeBuffer& buffer, uint32_t count);
    // Records the commands of a sort, the first under key `step`, into the list: the first count - dead (key,
    // index) pairs of input by descending key, their indices into output; scratch takes the pre-pass above 4096
    // elements, and the merge passes write back into input. Without a dead-count buffer the placeholder holding
    // 0 is read.
    void SortBuffer(VFXCommandList& list, uint32_t step, ComputeBuffer* input, ComputeBuffer* scratch,
                    ComputeBuffer* output, uint32_t count, ComputeBuffer* deadCount);
    // The command pushed after each layer of a batch's update list; its parameter is the batch.
    static void FillIndirectArgsCommand(void* system, const void* parameters);
    // Made on first use, then shared: 16-bit indices of 16384 quads and of 8192 boxes.
    GfxBuffer* GetQuadIndexBuffer();
    GfxBuffer* GetHexahedronIndexBuffer();
    // The one-word raw buffer holding 0 that sorts without a dead count read.
    ComputeBuffer* GetSortScratchBuffer();
    // words zeros written from the CPU.
    static void UploadZeros(ComputeBuffer& buffer, uint32_t words);

private:
    friend struct VFXKernelTable;

    static void SortCommand(void* system, const void* parameters);
    void FillIndirectArgs(VFXFrameBatch& batch);
    ComputeShader* GetKernelShader(VFXKernel kernel) const;
    bool ResolveKernel(VFXKernel kernel);
    void UpdateMaxStepCount();
    // The three passes skip components without a game object or whose game object is inactive.
    template <class Pass> void RunPass(Pass pass);

    dynamic_array<VisualEffect*> m_Effects;
    VFXFrameBatch m_FrameBatch;
    VFXFrameBatch m_ImmediateBatch;
    PPtr<ComputeShader> m_IndirectShader;
    PPtr<ComputeShader> m_CopyBufferShader;
    PPtr<ComputeShader> m_SortShader;
    // Stored and serialized; not read by the module.
    core::string m_RenderPipeSettingsPath;
    float m_FixedTimeStep;
    float m_MaxDeltaTime;
    int32_t m_MaxStepCount;
    int32_t m_Kernels[kVFXKernelCount];
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    GfxBuffer* m_HexahedronIndexBuffer = nullptr;
    ComputeBuffer* m_SortScratchBuffer = nullptr;
    float m_TimeAccumulator = 0.0f;
    uint32_t m_FrameCounter = 0;
    Camera* m_CurrentCamera = nullptr;
};

// The manager in its slot; null when the module's manager does not exist.
VFXManager* GetVFXManager();
