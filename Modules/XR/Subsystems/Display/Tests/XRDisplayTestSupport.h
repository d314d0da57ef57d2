#pragma once
// Fixtures of the display kind's tests, on Mesa: a display descriptor "D" of the tests' plug-in served by a
// lifecycle provider whose Initialize registers a scripted provider, the frames the player loop would run (early
// update, frame start with its render-thread sync, the cameras, frame complete, post-present) and a provider
// whose answers and records tests set.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Interfaces/IVRDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace xrdisplaytest
{
// What a scripted provider answers and what it saw. The description is copied into every frame it describes.
struct ScriptedDisplay
{
    XRFrameDescription frame = {};
    XRDisplayCapabilities capabilities = {};
    std::vector<XRTextureRequest> requestsAtStart;
    std::vector<uint32_t> idsAtStart;
    std::vector<int32_t> describeAnswers;
    std::vector<uint8_t> hintsSeen;
    std::vector<std::string> calls;
    XRDisplayStatus nextStatus = {0, 0};
    int32_t refreshAnswer = 0;
    bool registerAll = true;

    static ScriptedDisplay& Of(void* data) { return *static_cast<ScriptedDisplay*>(data); }
    static int32_t Refresh(XRSubsystemHandle, void* data, XRDisplayStatus* status)
    {
        ScriptedDisplay& self = Of(data);
        if (self.refreshAnswer == kXRSuccess)
            *status = self.nextStatus;
        return self.refreshAnswer;
    }
    static int32_t OnFrame(XRSubsystemHandle, void* data, const XRFrameDescription*)
    {
        Of(data).calls.push_back("OnFrameDescription");
        return kXRSuccess;
    }
    static int32_t Start(XRSubsystemHandle handle, void* data, XRDisplayCapabilities* capabilities)
    {
        ScriptedDisplay& self = Of(data);
        self.calls.push_back("GfxStart");
        *capabilities = self.capabilities;
        for (const XRTextureRequest& request : self.requestsAtStart)
        {
            uint32_t id = 0;
            GetXRDisplayInterface().CreateDisplayTexture(handle, &request, &id);
            self.idsAtStart.push_back(id);
        }
        return kXRSuccess;
    }
    static int32_t Submit(XRSubsystemHandle, void* data)
    {
        Of(data).calls.push_back("GfxSubmitFrame");
        return kXRSuccess;
    }
    static int32_t Describe(XRSubsystemHandle, void* data, const XRFrameHints* hints, XRFrameDescription* frame)
    {
        ScriptedDisplay& self = Of(data);
        self.calls.push_back("GfxDescribeNextFrame");
        self.hintsSeen.push_back(hints != nullptr ? hints->singlePassHint : 0xFF);
        std::memcpy(static_cast<void*>(frame), &self.frame, sizeof(*frame));
        if (self.describeAnswers.empty())
            return kXRSuccess;
        const int32_t answer = self.describeAnswers.front();
        self.describeAnswers.erase(self.describeAnswers.begin());
        return answer;
    }
    static int32_t Stop(XRSubsystemHandle, void* data)
    {
        Of(data).calls.push_back("GfxStop");
        return kXRSuccess;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

// A pass of one view with the whole texture as its viewport.
inline void SetPass(XRFrameDescription& frame, int32_t pass, int32_t textureId, int32_t culling, int32_t views)
{
    XRPassDescription& p = frame.passes[pass];
    p.textureId = textureId;
    p.cullingPassIndex = culling;
    p.renderParamsCount = views;
    for (XRViewParams& view : p.views)
    {
        view.pose = Pose::Identity();
        const float whole[4] = {0, 0, 1, 1};
        std::memcpy(view.viewport, whole, sizeof(whole));
    }
}

class XRDisplayGLESTest : public xrtest::XRManifestTestOn<cameraglestest::CameraGLESTest>
{
protected:
    XRDisplayGLESTest(int32_t screenWidth = 64, int32_t screenHeight = 64) : XRManifestTestOn(screenWidth, screenHeight)
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(XRManifestTestOn::SetUp());
        m_Previous = GetIVRDevice();
        WriteManifest("p", Manifest("P", "\"displays\": [{\"id\": \"D\"}]"));
        // With the kinds' interface tables published, as at start-up.
        Manager().LoadManifests();
        const XRLifecycleProvider lifecycle = {this, &InitializeDisplay, &StartDisplay, &StopDisplay, &ShutdownDisplay};
        ASSERT_EQ(kXRSuccess, XRRegisterLifecycleProvider("P", "D", &lifecycle));
    }
    void TearDown() override
    {
        // The manager's subsystems end (with their textures) before the graphics device does.
        XRManifestTestOn::TearDown();
        EXPECT_EQ(m_Previous, GetIVRDevice()) << "the shim gave the device back";
    }

    // Made, initialised (the scripted provider registered) and, unless asked otherwise, started.
    XRDisplaySubsystem* Display(bool start = true)
    {
        XRSubsystemDescriptor* descriptor = Descriptor("D");
        EXPECT_NE(nullptr, descriptor);
        auto* display =
            descriptor != nullptr ? dynamic_cast<XRDisplaySubsystem*>(Manager().CreateSubsystem(*descriptor)) : nullptr;
        EXPECT_NE(nullptr, display);
        if (display != nullptr && start)
        {
            EXPECT_EQ(kXRSuccess, display->Start());
        }
        return display;
    }

    // One frame as the player loop runs it.
    void Frame(bool renderCameras = false)
    {
        XRModuleCallbacks& hub = XRModuleCallbacks::Get();
        hub.xrEarlyUpdate.Invoke();
        if (hub.renderThreadSync.GetNumRegistered() != 0)
            hub.RunGPUSynchronisedList();
        hub.frameStarted.Invoke();
        if (renderCameras)
            GetRenderManager().RenderCameras(0);
        hub.frameComplete.Invoke();
        hub.framePostPresent.Invoke();
    }

    static int32_t InitializeDisplay(XRSubsystemHandle handle, void* data)
    {
        ScriptedDisplay& script = static_cast<XRDisplayGLESTest*>(data)->m_Script;
        const XRDisplayInterface& table = GetXRDisplayInterface();
        const XRDisplayMainThreadProvider main = {&script, &ScriptedDisplay::Refresh, &ScriptedDisplay::OnFrame};
        XRDisplayRenderThreadProvider graphics = {&script, &ScriptedDisplay::Start, &ScriptedDisplay::Submit,
                                                  &ScriptedDisplay::Describe, &ScriptedDisplay::Stop};
        if (!script.registerAll)
            graphics = {&script, nullptr, nullptr, &ScriptedDisplay::Describe, nullptr};
        if (script.registerAll)
            table.SetMainThreadProvider(handle, &main);
        return table.SetRenderThreadProvider(handle, &graphics);
    }
    static int32_t StartDisplay(XRSubsystemHandle, void*) { return kXRSuccess; }
    static void StopDisplay(XRSubsystemHandle, void*) {}
    static void ShutdownDisplay(XRSubsystemHandle, void*) {}

    ScriptedDisplay m_Script;
    IVRDevice* m_Previous = nullptr;
};
} // namespace xrdisplaytest
