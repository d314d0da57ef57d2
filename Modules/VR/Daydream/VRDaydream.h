#pragma once
// The built-in phone-viewer device, "cardboard": it drives the viewer through the library the application links
// and hands over as a function table (DaydreamLibraryTable.h). On the main thread it keeps the head pose and
// answers poses, projections, device information and the distortion grid; on the graphics thread (OpenGL ES
// only) it owns the library's swap chain, whose framebuffers' textures become the eye textures, and acquires and
// submits its frames. What passes between the two threads goes through one lock.

#include "Modules/VR/Daydream/DaydreamLibraryTable.h"
#include "Modules/VR/VRDeviceDefinition.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>

class IZorvaXRInputDeviceDefinition;
class Matrix4x4f;
struct PluginRenderHelpers;
struct VRDeviceBlock;
struct VRSurfaceDescription;

constexpr const char* kCardboardDeviceName = "cardboard";
constexpr uint32_t kDaydreamHashSeed = 0x8F37154Bu;
// The device id when the library names no viewer model.
constexpr uint32_t kDaydreamUnnamedViewerId = 9;
// AcquireFrame is tried this many times, 10 ms apart, before the frame goes without a swap-chain frame.
constexpr int kDaydreamAcquireAttempts = 100;
// The secant search of the distortion grid stops here with its last point.
constexpr int kDaydreamUndistortSteps = 32;

// Built on the main thread, read by the graphics thread through the shared copy.
struct DaydreamRenderParams
{
    const DaydreamLibraryTable* table = nullptr;
    void* context = nullptr;
    bool daydreamMode = false;
    int32_t sampleCount = -1;
    bool color32Bit = true;
    float viewportScale = 1.0f;
    bool viewportScaleChanged = false;
    bool singlePassRequested = false;
    DaydreamMatrix renderHeadPose = {};
    uint64_t predictionTime = 0;
    DaydreamMatrix deviceMatrix = {};
    bool videoLayer = false;
    bool xrDisplayActive = false;
};

struct DaydreamSwapChainState
{
    DaydreamFov eyeFov[2] = {};
    int32_t eyeWidth = 0;
    int32_t eyeHeight = 0;
    int32_t setIndex = 0;
    bool sizeChanged = false;
    bool multiview = false;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    int32_t sampleCount = -1;
    void* swapChain = nullptr;
    void* frame = nullptr;
    void* viewportList = nullptr;
    void* viewports[2] = {nullptr, nullptr};
    // The framebuffer buffer 0 had when each eye-texture set was made; -1 none.
    int32_t framebuffers[3] = {-1, -1, -1};
    bool paused = false;
    bool graphicsInitialized = false;
};

struct DaydreamDeviceIds
{
    uint32_t display;
    uint32_t rightController;
    uint32_t leftController;
};

class DaydreamIntegration
{
public:
    DaydreamIntegration(VRDeviceBlock* block, bool daydreamMode);

    bool Initialize();
    void SetBlock(VRDeviceBlock* block) { m_Block = block; }
    void OnEvent(int32_t code, intptr_t data);
    void OnRenderThreadEvent(int32_t code, intptr_t data, const PluginRenderHelpers* helpers);
    void GetNodeStates(void* records, uint32_t count);
    void RefreshDeviceInfo(VRDeviceBlock* block);
    intptr_t OnEyeSurfaceCreated(int32_t eye, int32_t set, const VRSurfaceDescription* surface, void* slot);
    bool GetEyeProjection(int32_t eye, Matrix4x4f* out, float nearPlane, float farPlane);
    void GetDistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions, float* textureCoordinates,
                           int32_t* indices);
    bool PollDistortionChanged();
    void DescribeInputDevice(uint32_t localId, IZorvaXRInputDeviceDefinition* definition);
    void SetDeviceMatrix(const Matrix4x4f* matrix);

    // The point whose distorted image for `eye` is `target`, to within `tolerance`.
    Vector2f Undistort(int32_t eye, const Vector2f& target, float tolerance) const;

    DaydreamLibraryTable& GetTable() { return m_Table; }
    void* GetContext() const { return m_Context; }
    // Copies taken under the lock.
    DaydreamRenderParams GetRenderParamsSnapshot() const;
    DaydreamSwapChainState GetSwapChainState() const;
    DaydreamFov GetEyeFov(int32_t eye) const;
    bool IsXRDisplayActive() const { return m_XRDisplayActive; }

private:
    Vector2f Distorted(int32_t eye, const Vector2f& point) const;
    void TakeSnapshot();
    void RenderPose();
    // Graphics-thread steps, with the lock held.
    void RefreshViewports();
    void ApplyViewportScale();
    void CheckRecommendedSize();
    void CreateSwapChain(int32_t width, int32_t height, int32_t samples);
    void DestroySwapChain();
    void ReleaseSwapChain();
    void SubmitPendingFrame();
    void AcquireFrame(bool matchSet);
    void EnsureViewports();

    float m_RenderScaleOffsets[2] = {-0.3f, -0.3f};
    VRDeviceBlock* m_Block;
    DaydreamLibraryTable m_Table;
    void* m_Context = nullptr;
    DaydreamFov m_EyeFov[2] = {};
    DaydreamSwapChainState m_Swap;
    DaydreamRenderParams m_Params;
    // What the graphics thread reads: the parameters as of the last main-thread frame event.
    DaydreamRenderParams m_Snapshot;
    DaydreamMatrix m_HeadPose = {};
    bool m_DaydreamMode = false;
    bool m_Resumed = false;
    bool m_VideoLayer = false;
    bool m_XRDisplayActive = false;
    mutable Mutex m_Lock;
};

// The definition the built-in registration hands over: "cardboard", its libraries and callbacks.
VRDeviceDefinition MakeCardboardDefinition();
// Registers it through the VR plug-in interface; the device name.
const char* RegisterCardboardDevice();
// The integration between a successful initialise and the device's shutdown event; null otherwise.
DaydreamIntegration* GetDaydreamIntegration();
DaydreamDeviceIds GetDaydreamDeviceIds();
