#pragma once
// While a display subsystem runs, the engine's stereo rendering, which talks to the VR device interface, is
// answered from the display: 39 entries of the VR device shim are set to functions that read the frame the
// provider described last (the main thread's copy), the textures of the subsystem's texture manager and the XR
// statistics. The bridge also writes, at every frame start, the head of the hints the provider receives.
// Main thread only.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystemInterface.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
class RenderTexture;
class XRDisplaySubsystem;
class XRSplashScreen;

// The shim entries the bridge sets, in the order it sets them.
constexpr int32_t kVRDeviceToXRDisplayEntries[39] = {22,  73, 74, 49, 95,  96,  97,  98, 99, 106, 1,  27, 28,
                                                     29,  37, 30, 47, 48,  75,  72,  55, 56, 31,  62, 25, 26,
                                                     125, 58, 59, 60, 116, 117, 118, 32, 40, 41,  84, 85, 52};

void InstallVRDeviceToXRDisplay(XRDisplaySubsystem& display);
void RemoveVRDeviceToXRDisplay(XRDisplaySubsystem& display);
// The hints update: the first 36 bytes of the main thread's hints, with their change flags.
void UpdateXRDisplayHints(XRDisplaySubsystem& display);

// The answers, as the shim entries give them (exposed for the mirror's and the splash screen's callers).
namespace vrdevice_to_xrdisplay
{
// Bit 0: some pass has two views; bit 8: some view has a non-zero array slice.
uint32_t StereoLayoutFlags(const XRFrameDescription& frame);
// View e of pass 0 for eyes 0 and 1 of a two-view pass, else view 0 of pass e.
const XRViewParams& EyeView(const XRFrameDescription& frame, int32_t eye);
// A width or height of at most 1e-5 counts as the whole texture.
Rectf ViewportOf(const XRViewParams& view);
RenderTexture* EyeTexture(XRDisplaySubsystem& display, int32_t index);
bool UsesSinglePassStereo(XRDisplaySubsystem& display);
// The pose of a view composed with the tracked centre eye (unless the provider is a legacy one), carried
// through the camera's parents, as the camera's world-to-camera matrix.
Matrix4x4f ViewMatrixOf(XRDisplaySubsystem& display, Camera* camera, const Pose& pose);
void MirrorToScreen(XRDisplaySubsystem& display);
float GetRenderViewportScale();
float GetRenderScale();
XRSplashScreen* GetSplashScreen();
} // namespace vrdevice_to_xrdisplay
