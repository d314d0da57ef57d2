// The test plug-in's display provider: two 64 x 64 colour eye textures that the engine allocates, two render
// passes of one view each with the eyes 6.4 cm apart where the stereo sample's camera stands, and projections
// that show the left eye only the left half of the sample and the right eye only the right half. Each submit
// reads both textures back with GL, as a headset's compositor would take them.
//
// A build that enables the VR device of the same name starts the display with the player: that device asks for
// the display role, so the engine creates its display from the manifest's descriptor that may stand in for a VR
// device, and starts it when the device starts rendering.

#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystemInterface.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include <GLES3/gl32.h>

#include <cstring>

namespace xrtestplugin
{
namespace
{
const XRDisplayInterface* s_Display = nullptr;
uint32_t s_EyeTextureIds[2] = {0, 0};
std::vector<uint8_t> s_Readback[2];
int s_Submits = 0;
uint32_t s_ReadFramebuffer = 0;

template <class F> F GL(const char* name)
{
    return reinterpret_cast<F>(GetGLProcAddress(name));
}

// Every pixel of one eye texture, bottom row first; empty when it cannot be read.
std::vector<uint8_t> ReadEyeTexture(uint32_t name)
{
    auto getInteger = GL<PFNGLGETINTEGERVPROC>("glGetIntegerv");
    auto genFramebuffers = GL<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    auto bindFramebuffer = GL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    auto attach = GL<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    auto status = GL<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    auto readPixels = GL<PFNGLREADPIXELSPROC>("glReadPixels");
    if (getInteger == nullptr || genFramebuffers == nullptr || bindFramebuffer == nullptr || attach == nullptr ||
        status == nullptr || readPixels == nullptr || name == 0)
        return {};
    // The engine keeps its own record of what is bound: put its binding back.
    GLint previous = 0;
    getInteger(GL_READ_FRAMEBUFFER_BINDING, &previous);
    if (s_ReadFramebuffer == 0)
        genFramebuffers(1, &s_ReadFramebuffer);
    bindFramebuffer(GL_READ_FRAMEBUFFER, s_ReadFramebuffer);
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> pixels;
    if (status(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        pixels.resize(size_t(kDisplayTextureSize) * kDisplayTextureSize * 4);
        readPixels(0, 0, kDisplayTextureSize, kDisplayTextureSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

int32_t StartDisplay(XRSubsystemHandle handle, void*, XRDisplayCapabilities* capabilities)
{
    // The read-backs bind GL objects behind the engine's back.
    capabilities->bracketGfxCalls = 1;
    for (uint32_t& id : s_EyeTextureIds)
    {
        XRTextureRequest request = {};
        request.colorFormat = kXRColorRGBA32;
        request.depthFormat = kXRDepth24Stencil;
        request.width = kDisplayTextureSize;
        request.height = kDisplayTextureSize;
        if (s_Display->CreateDisplayTexture(handle, &request, &id) != kXRSuccess)
            return kXRFailure;
    }
    return kXRSuccess;
}

int32_t SubmitDisplay(XRSubsystemHandle handle, void*)
{
    for (int eye = 0; eye < 2; ++eye)
    {
        XRTextureRequest request = {};
        if (s_Display->GetDisplayTextureRequest(handle, s_EyeTextureIds[eye], &request) == kXRSuccess)
            s_Readback[eye] = ReadEyeTexture(uint32_t(reinterpret_cast<uintptr_t>(request.colorNative)));
    }
    ++s_Submits;
    return kXRSuccess;
}

void DescribeView(XRViewParams& view, int eye)
{
    view.pose = Pose::Identity();
    view.pose.position = Vector3f(kEyeX[eye], 0.0f, kEyeZ);
    view.projection.kind = 0;
    std::memcpy(view.projection.data, kEyeTangents[eye], sizeof(kEyeTangents[eye]));
    view.textureArraySlice = 0;
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(view.viewport, whole, sizeof(whole));
}

int32_t DescribeDisplayFrame(XRSubsystemHandle, void*, const XRFrameHints*, XRFrameDescription* frame)
{
    std::memset(static_cast<void*>(frame), 0, sizeof(*frame));
    frame->renderPassCount = 2;
    for (int eye = 0; eye < 2; ++eye)
    {
        XRPassDescription& pass = frame->passes[eye];
        pass.textureId = int32_t(s_EyeTextureIds[eye]);
        pass.cullingPassIndex = eye;
        pass.renderParamsCount = 1;
        DescribeView(pass.views[0], eye);
        XRCullingView& culling = frame->cullingPasses[eye];
        culling.pose = pass.views[0].pose;
        culling.projection = pass.views[0].projection;
        culling.separation = kEyeX[1] - kEyeX[0];
    }
    return kXRSuccess;
}

int32_t StopDisplay(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

int32_t InitializeDisplay(XRSubsystemHandle handle, void*)
{
    const XRDisplayRenderThreadProvider graphics = {nullptr, &StartDisplay, &SubmitDisplay, &DescribeDisplayFrame,
                                                    &StopDisplay};
    return s_Display->SetRenderThreadProvider(handle, &graphics);
}

int32_t Succeed(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

void DoNothing(XRSubsystemHandle, void*) {}

void ShutdownDisplay(XRSubsystemHandle, void*)
{
    auto deleteFramebuffers = GL<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    if (deleteFramebuffers != nullptr && s_ReadFramebuffer != 0)
        deleteFramebuffers(1, &s_ReadFramebuffer);
    s_ReadFramebuffer = 0;
    s_EyeTextureIds[0] = s_EyeTextureIds[1] = 0;
}
bool DisplayIsPresent()
{
    return true;
}

// The VR device through which a build starts the display: it draws nothing itself.
void RegisterDisplayDevice()
{
    const PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    const auto* vr = plugins != nullptr ? static_cast<const VRPluginInterface*>(plugins->FindInterfaceByWords(
                                              kVRPluginInterfaceID.high, kVRPluginInterfaceID.low))
                                        : nullptr;
    if (vr == nullptr)
        return;
    VRDeviceDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.deviceName, kDisplayId, sizeof(definition.deviceName) - 1);
    std::strncpy(definition.productName, kDisplayId, sizeof(definition.productName) - 1);
    definition.requestedSubsystems = kXRLegacyVRRoleDisplay;
    definition.isPresent = &DisplayIsPresent;
    vr->RegisterVRDevice(&definition);
}

void JoinDisplayStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Register(&RegisterDisplayDevice);
}

void LeaveDisplayStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Unregister(&RegisterDisplayDevice);
}

// As the plug-in's headset does: registered when the graphics device is about to be made, once the build
// settings that enable devices are read.
RuntimeInitCallbackRegistration s_DisplayDeviceStartup(&JoinDisplayStartup, &LeaveDisplayStartup, 0);
} // namespace

const std::vector<uint8_t>& GetDisplayReadback(int eye)
{
    return s_Readback[eye != 0 ? 1 : 0];
}

int GetDisplaySubmits()
{
    return s_Submits;
}

void ResetDisplayReadback()
{
    s_Readback[0].clear();
    s_Readback[1].clear();
    s_Submits = 0;
}

void RegisterDisplayProvider(const PluginInterfaceTable& registry)
{
    s_Display = static_cast<const XRDisplayInterface*>(
        registry.FindInterfaceByWords(kXRDisplayInterfaceIDHigh, kXRDisplayInterfaceIDLow));
    if (s_Display == nullptr)
        return;
    const XRLifecycleProvider display = {nullptr, &InitializeDisplay, &Succeed, &DoNothing, &ShutdownDisplay};
    s_Display->RegisterLifecycleProvider(kPluginName, kDisplayId, &display);
}
} // namespace xrtestplugin
