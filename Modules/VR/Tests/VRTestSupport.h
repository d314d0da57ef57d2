#pragma once
// What the VR device and module tests share: a recording audio module (which output and second device it was
// given, whether it accepts outputs), a recording analytics module (the "deviceStatus" events as JSON), the build
// settings' enabled VR devices and the command line for one test, and a recording graphics device installed as the
// engine's while a test runs.

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace vrtest
{
// The test headset's script reset, rendering to the frame buffer: a recording graphics device makes no eye
// textures.
inline void ResetFrameBufferHMD()
{
    xrtestplugin::ResetTestHMD();
    xrtestplugin::GetTestHMDScript().supportedLayouts = 0;
    xrtestplugin::GetTestHMDScript().eyeTextureSetCount = 0;
}

struct RecordingAudio : IAudio
{
    void SetListenerPause(bool) override {}
    void SetSystemPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    uint64_t GetDSPClock() override { return 0; }
    uint32_t GetOutputSampleRate() override { return 0; }
    uint32_t GetDSPBufferSize() override { return 0; }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void SuspendVideoTextures() override {}
    void ResumeVideoTextures() override {}
    AudioClip* CreateAudioClip(IWWWStream*, const char*, bool, bool, int) override { return nullptr; }
    bool IsSupportedAudioFile(const char*) override { return false; }
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(FMOD::DSP*, bool) override {}
    void ReapplySettings(int) override {}
    bool SetOutputDevice(const uint8_t* identifier) override
    {
        outputs.push_back(Text(identifier));
        return acceptsOutput;
    }
    void SetSecondDeviceIdentifier(const uint8_t* identifier) override { inputs.push_back(Text(identifier)); }
    int GetOutputDriverCount() override { return 1; }
    bool IsAudioDisabled() override { return disabled; }

    // An identifier as its first byte, "null" for none.
    static std::string Text(const uint8_t* identifier)
    {
        return identifier != nullptr ? std::to_string(identifier[0]) : std::string("null");
    }
    bool acceptsOutput = true;
    bool disabled = false;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
};

class RecordingAnalytics : public IAnalytics
{
public:
    int SendApiUsage(const core::string&) override { return 0; }
    int SendCustomEventVersioned(const core::string&, JSONWrite&, uint32_t, const char*) override { return 0; }
    int SendCustomEvent(const core::string& eventName, JSONWrite& eventData) override
    {
        core::string text;
        eventData.OutputToString(text, false);
        events.push_back(std::string(eventName.c_str()) + " " + text.c_str());
        return 1;
    }
    bool RegisterEvent(const core::string&, uint32_t, uint32_t, const core::string&, uint32_t, const char*,
                       const core::string&, bool) override
    {
        return false;
    }
    std::vector<std::string> events;
};

// What a VR device needs around it for one test: analytics and audio that record, player settings in their slot,
// and the engine's device put back afterwards.
struct DeviceEnvironment
{
    DeviceEnvironment()
    {
        previousDevice = GetIVRDevice();
        SetIAnalytics(&analytics);
        SetIAudio(&audio);
        settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    }
    ~DeviceEnvironment()
    {
        SetIVRDevice(previousDevice);
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(settings);
        SetIAudio(nullptr);
        SetIAnalytics(nullptr);
    }
    DeviceEnvironment(const DeviceEnvironment&) = delete;
    DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;

    IVRDevice* previousDevice = nullptr;
    PlayerSettings* settings = nullptr;
    RecordingAnalytics analytics;
    RecordingAudio audio;
};

// The build settings in their slot with the given enabled VR devices, and the registry empty, for one scope.
class BuildSettingsScope
{
public:
    explicit BuildSettingsScope(const std::vector<const char*>& enabled)
    {
        m_Previous = GetBuildSettingsPtr();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        for (const char* name : enabled)
            m_Build->enabledVRDevices.push_back(core::string(name));
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        GetVRDeviceRegistry().Clear();
    }
    ~BuildSettingsScope()
    {
        GetVRDeviceRegistry().Clear();
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Previous);
        DeleteObjectAndUnregister(m_Build);
    }
    BuildSettingsScope(const BuildSettingsScope&) = delete;
    BuildSettingsScope& operator=(const BuildSettingsScope&) = delete;

private:
    BuildSettings* m_Build = nullptr;
    BuildSettings* m_Previous = nullptr;
};

// The process arguments for one scope (argument 0 is the program); none afterwards.
class CommandLineScope
{
public:
    explicit CommandLineScope(const std::vector<std::string>& arguments) : m_Text(arguments)
    {
        m_Text.insert(m_Text.begin(), "zorva-tests");
        for (const std::string& argument : m_Text)
            m_Arguments.push_back(argument.c_str());
        SetupCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    ~CommandLineScope() { SetupCommandLine(0, nullptr); }
    CommandLineScope(const CommandLineScope&) = delete;
    CommandLineScope& operator=(const CommandLineScope&) = delete;

private:
    std::vector<std::string> m_Text;
    std::vector<const char*> m_Arguments;
};

// A recording device whose fences are numbered from 1, as a back end's are (0 means none).
class FencingGfxDevice : public RecordingGfxDevice
{
public:
    FencingGfxDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}
    uint32_t InsertCPUFence() override
    {
        RecordingGfxDevice::InsertCPUFence();
        return ++m_LastFence;
    }

private:
    uint32_t m_LastFence = 0;
};

// A recording device as the engine's graphics device (direct mode) for one scope.
class RecordingGfxScope
{
public:
    RecordingGfxScope()
    {
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_HadDevice = HasGfxDevice();
        m_Previous = m_HadDevice ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~RecordingGfxScope()
    {
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
    }
    RecordingGfxScope(const RecordingGfxScope&) = delete;
    RecordingGfxScope& operator=(const RecordingGfxScope&) = delete;

    FencingGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
    bool m_HadDevice = false;
};
} // namespace vrtest
