#pragma once
// Camera stacks: runs of consecutive cameras of a camera list that draw to the same place (viewport, target
// texture or buffers, stereo setting). The cameras of one stack share where they really render (the target,
// the back buffer or an intermediate the stack owns) and the stack's temporary render textures, which live
// exactly as long as the stack.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class RenderTexture;
struct RenderSurfaceBase;

struct CameraStackTargetKey
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    RenderSurfaceBase* colorBuffers[8] = {};
    RenderSurfaceBase* depthBuffer = nullptr;
    int32_t targetDisplay = 0;
    int32_t offscreenColorBufferCount = 0;
    bool stereoEnabled = false;
    int32_t stereoPassValue = 0;

    static CameraStackTargetKey Of(const Camera& camera);
    // Exact float comparison, so a NaN viewport never matches; the two counts are not compared.
    bool operator==(const CameraStackTargetKey& other) const;
    bool operator!=(const CameraStackTargetKey& other) const { return !(*this == other); }
};

struct CameraStack
{
    dynamic_array<PPtr<Camera>> cameras{kMemRenderer};
    CameraStackTargetKey key;
    bool needsIntermediate = false;
    bool hasCommandBufferEffects = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool hasCommandBuffers = false;
};

enum CameraStackTargetType : int32_t
{
    kStackTargetIntermediate = 0,
    kStackTargetCamera = 1,
    kStackTargetBackBuffer = 2,
    kStackTargetStereoIntermediate = 3,
    kStackTargetStereoEye = 4,
    kStackTargetStereoResolve = 5,
};

constexpr int kStackTemporaryCount = 20;
// Names the active colour target 0; never stored.
constexpr int kStackTemporaryActive = 1;

// Fills `stacks` (cleared first) from a render-manager camera list of instance IDs.
void BuildCameraStacks(const dynamic_array<InstanceID>& cameraList, dynamic_array<CameraStack>& stacks);
// The colour format of a camera's intermediate and effect temporaries.
uint32_t GetCameraTargetFormat(bool hdr);
// 1 without multisampled render textures, else the quality level's sample count clamped to 1..8.
int32_t GetCameraMSAASamples();

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() { Reset(); }
    ~CameraStackRenderingState() { ReleaseTemporaries(); }
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    void Reset();
    void BeginStack(const CameraStack& stack, bool isFirstStack);
    // Rendering of one camera outside the camera loop; returns its current target.
    RenderTexture* BeginSingleCamera(Camera& camera);

    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    CameraStackTargetType GetTargetType() const { return m_TargetType; }

    RenderTexture* GetCurrentTarget();
    RenderTexture* GetTargetTexture(bool intermediate);
    RenderTexture* GetIntermediateTarget() { return GetTargetTexture(true); }
    RenderTexture* GetFinalTarget() { return GetTargetTexture(false); }
    RenderTexture* GetLastEffectTarget() const;
    bool IsLastCamera() const { return m_CurrentCamera == m_LastCamera; }
    bool FirstCameraKeepsPreviousContents() const;
    void SetTargetTexture(RenderTexture* texture) { m_Key.targetTexture = texture; }
    void SetEyeIndex(uint32_t eye) { m_EyeIndex = eye; }
    uint32_t GetEyeIndex() const { return m_EyeIndex; }

    RenderTexture* GetTemporary(int type) const;
    RenderTexture* GetOrCreateTemporary(int type, int32_t width, int32_t height, int32_t depthFormat,
                                        uint32_t colorFormat, uint32_t flags, int32_t samples, uint32_t memoryless);
    bool IsDynamicallyScaled() const;
    // The end of a stereo stack (types 3 to 5): the XR device takes the stack's per-eye target, checks the
    // current camera against its eye textures and outputs them.
    void EndStereo();
    void ReleaseTemporaries();

private:
    CameraStackTargetType ComputeTargetType() const;
    // Whether the stack's own target ends in the back buffer of this frame and nowhere else.
    bool FeedsOnlyBackBuffer() const;
    void MarkTargetFeedsOnlyBackBuffer(bool feeds);
    CameraStackTargetType ComputeStereoTargetType() const;
    RenderTexture* GetEyeTexture() const;

    RenderTexture* m_Temporaries[kStackTemporaryCount] = {};
    StereoRenderTexture m_StereoTarget;
    CameraStackTargetType m_TargetType;
    Camera* m_CurrentCamera;
    Camera* m_FirstCamera;
    Camera* m_LastCamera;
    Camera* m_LeftEyeCamera;
    Camera* m_RightEyeCamera;
    CameraStackTargetKey m_Key;
    bool m_NeedsIntermediate, m_HasCommandBufferEffects, m_Hdr, m_Deferred, m_Msaa, m_DynamicResolution;
    bool m_FirstStack, m_HasCommandBuffers;
    uint32_t m_EyeIndex;
};

// Renders one camera outside the camera loop: makes the camera and its own state current for its lifetime.
class CameraStackScope
{
public:
    explicit CameraStackScope(Camera& camera);
    ~CameraStackScope();
    CameraStackScope(const CameraStackScope&) = delete;
    CameraStackScope& operator=(const CameraStackScope&) = delete;

    CameraStackRenderingState& GetState() { return m_State; }

private:
    CameraStackRenderingState m_State;
    Camera* m_SavedCamera;
    CameraStackRenderingState* m_SavedState;
};
