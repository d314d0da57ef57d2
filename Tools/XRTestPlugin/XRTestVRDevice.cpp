#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>
#include <mutex>

namespace xrtestplugin
{
namespace
{
std::mutex s_RecordLock;

TestHMDRecord& Record()
{
    static TestHMDRecord record;
    return record;
}

TestHMDScript& Script()
{
    static TestHMDScript script;
    return script;
}

void OnEvent(int32_t code, intptr_t data)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().events.push_back({code, data, std::this_thread::get_id()});
}

void OnRenderThreadEvent(int32_t code, intptr_t data, const PluginRenderHelpers*)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().renderEvents.push_back({code, data, std::this_thread::get_id()});
}

void RefreshInfo(VRDeviceBlock* block)
{
    block->aspectRatio = Script().refreshedAspectRatio;
    std::strncpy(block->modelName, kVRDeviceModel, sizeof(block->modelName) - 1);
    std::lock_guard<std::mutex> lock(s_RecordLock);
    ++Record().refreshes;
}

bool RequestsPause()
{
    return Script().requestsPause;
}

intptr_t Poll()
{
    return Script().quit ? 1 : 0;
}

int32_t UserPresence()
{
    return Script().userPresence;
}

bool DeviceChanged(bool)
{
    return Script().deviceChanged;
}

void OcclusionMesh(int32_t eye, void** vertices, void** indices, int32_t* count)
{
    static float positions[6] = {0.25f, 0.25f, 0.75f, 0.25f, 0.5f, 0.75f};
    static int32_t triangle[3] = {0, 1, 2};
    Record().occlusionMeshEyes.push_back(eye);
    *vertices = positions;
    *indices = triangle;
    *count = 3;
}

bool Initialize(VRDeviceBlock* block)
{
    const TestHMDScript& script = Script();
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        ++Record().initializes;
    }
    if (!script.initializes)
        return false;
    block->refreshRate = kVRRefreshRate;
    block->aspectRatio = kVRAspectRatio;
    block->fieldOfView = 90.0f;
    std::strncpy(block->modelName, kVRDeviceModel, sizeof(block->modelName) - 1);
    block->supportedLayouts = script.supportedLayouts;
    block->eyeTextureWidth = script.eyeTextureWidth;
    block->eyeTextureHeight = script.eyeTextureHeight;
    block->eyeTextureSetCount = script.eyeTextureSetCount;
    block->colorFormat = script.colorFormat;
    block->depthFormatKey = script.depthFormatKey;
    block->eyeTextureFlags = script.eyeTextureFlags;
    block->occlusionMesh = script.occlusionMeshCallback ? &OcclusionMesh : nullptr;
    block->submitMode = script.submitMode;
    block->alwaysPause = script.alwaysPause;
    block->controlsPause = script.controlsPause;
    block->cannotBeUnloaded = script.cannotBeUnloaded;
    block->pacesFrames = script.pacesFrames;
    block->updateWhenInactive = script.updateWhenInactive;
    block->event = &OnEvent;
    block->renderThreadEvent = &OnRenderThreadEvent;
    block->refreshDeviceInfo = script.refreshInfoCallback ? &RefreshInfo : nullptr;
    block->pauseRequest = script.pauseRequestCallback ? &RequestsPause : nullptr;
    block->poll = script.pollCallback ? &Poll : nullptr;
    block->userPresence = script.userPresenceCallback ? &UserPresence : nullptr;
    block->deviceChanged = script.deviceChangedCallback ? &DeviceChanged : nullptr;
    return true;
}

void Shutdown()
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    ++Record().shutdowns;
}

bool IsPresent()
{
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        ++Record().presenceQueries;
    }
    return Script().present;
}

intptr_t GraphicsAdapter(intptr_t)
{
    return Script().adapter;
}

const uint8_t* AudioOutput()
{
    return Script().audioOutput;
}

const uint8_t* AudioInput()
{
    return Script().audioInput;
}

void RegisterAtGraphicsStart()
{
    RegisterTestHMD();
}

void JoinStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Register(&RegisterAtGraphicsStart);
}

void LeaveStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Unregister(&RegisterAtGraphicsStart);
}

// As a plug-in linked into the application, ahead of the engine's modules, which join the same list later.
RuntimeInitCallbackRegistration s_Startup(&JoinStartup, &LeaveStartup, 0);
} // namespace

TestHMDScript& GetTestHMDScript()
{
    return Script();
}

void ResetTestHMD()
{
    Script() = TestHMDScript();
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record() = TestHMDRecord();
}

TestHMDRecord GetTestHMDRecord()
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    return Record();
}

VRDeviceDefinition MakeTestHMDDefinition()
{
    VRDeviceDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.deviceName, kVRDeviceName, sizeof(definition.deviceName) - 1);
    std::strncpy(definition.productName, kVRDeviceName, sizeof(definition.productName) - 1);
    definition.initialize = &Initialize;
    definition.shutdown = &Shutdown;
    definition.isPresent = &IsPresent;
    const TestHMDScript& script = Script();
    definition.graphicsAdapter = script.graphicsAdapterCallback ? &GraphicsAdapter : nullptr;
    definition.audioOutputDevice = script.audioCallbacks ? &AudioOutput : nullptr;
    definition.audioInputDevice = script.audioCallbacks ? &AudioInput : nullptr;
    return definition;
}

void RegisterTestHMD()
{
    const PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    if (plugins == nullptr)
        return;
    const auto* vr = static_cast<const VRPluginInterface*>(
        plugins->FindInterfaceByWords(kVRPluginInterfaceID.high, kVRPluginInterfaceID.low));
    if (vr == nullptr)
        return;
    const VRDeviceDefinition definition = MakeTestHMDDefinition();
    vr->RegisterVRDevice(&definition);
}
} // namespace xrtestplugin
