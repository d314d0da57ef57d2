/*
 * Chooses, creates, starts and replaces the VR device of the process. RegisterVRModule ties the
 * module to the engine's start and cleanup events, and its constructor attaches the handlers that
 * drive it. Once graphics exists, the first known start-up device is created but not initialised;
 * EnsureDeviceLoaded finishes that before the first scene. Later requests are only recorded, and
 * the next Update carries them out through LoadDeviceFromList, which unloads the old device first.
 * The handlers reach the module through s_Module and do nothing while it is null.
 */
#include "Modules/VR/VRModule.h"

#include "Modules/VR/Daydream/VRDaydream.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/Vuforia/VRVuforia.h"
#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/VRScriptingClasses.h"

#include <cstring>

namespace
{
const char* const kNoDevice = "None";
VRModule* s_Module = nullptr;
bool s_ModuleStarted = false;

void RegisterBuiltinDevicesAndLoad()
{
    if (s_Module == nullptr)
        return;
    s_Module->RegisterBuiltinVRDevices();
    s_Module->LoadDeviceFromList(s_Module->GetStartupDeviceList(), false);
}

void EnsureDeviceLoadedHandler()
{
    if (s_Module != nullptr)
        s_Module->EnsureDeviceLoaded();
}

void StopRenderingHandler()
{
    if (s_Module != nullptr)
        if (IVRDevice* device = GetIVRDevice())
            device->StopRendering();
}

void AudioConfigurationChanged()
{
    if (s_Module != nullptr)
        if (VRDevice* device = GetLegacyVRDevice())
            device->SetupAudioDevices();
}

void SceneLoaded(ZorvaScene*, int mode)
{
    if (s_Module != nullptr && mode == 0)
        if (VRDevice* device = GetLegacyVRDevice())
            device->RefreshInput();
}

// The destructor leaves some handlers attached, so a module built a second time would otherwise
// register them twice.
template <class... Args> void RegisterOnce(CallbackArray<Args...>& list, void (*function)(Args...))
{
    if (!list.IsRegistered(function))
        list.Register(function);
}

bool IsNoDevice(const VRDeviceDefinition& definition)
{
    // The compare is bounded by the field, so a name that fills it without a terminator is not
    // read past its end.
    return std::strncmp(definition.deviceName, kNoDevice, sizeof(definition.deviceName)) == 0;
}

void NotifyScriptsOfLoadedDevice(const core::string& name)
{
    // Without the module's assembly every lookup of its table would only log misses.
    const MonoManager* scripting = GetMonoManager();
    if (scripting == nullptr || scripting->GetAssemblyIndex(VRScriptingClasses::kAssembly) < 0)
        return;
    ScriptingMethodPtr method = VRScriptingClasses::Get().xrDevice_InvokeDeviceLoaded;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddString(name.c_str());
    RunManagedCallback(invocation, nullptr);
}

void InitializeVRModule()
{
    if (s_ModuleStarted)
        return;
    s_ModuleStarted = true;
    CreateVRModule();
}

void CleanupVRModule()
{
    if (!s_ModuleStarted)
        return;
    // Resetting the flag lets a later initialise event build a new module.
    s_ModuleStarted = false;
    DestroyVRModule();
}

void VRModuleHook() {}
} // namespace

VRModule::VRModule() : m_RequestedDevices(kMemVR), m_LoadedDeviceName(kNoDevice)
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    RegisterOnce(callbacks.gfxDeviceCreated, &RegisterBuiltinDevicesAndLoad);
    RegisterOnce(callbacks.beforeFirstSceneLoad, &EnsureDeviceLoadedHandler);
    RegisterOnce(callbacks.playerShutdown, &StopRenderingHandler);
    RegisterOnce(callbacks.beforeCleanupEngineGraphics, &StopRenderingHandler);
    RegisterOnce(callbacks.audioConfigurationChanged, &AudioConfigurationChanged);
    RegisterOnce(callbacks.sceneLoadedAfterAwake, &SceneLoaded);
    // Stays attached after the module goes: it then finds no module and does nothing.
    RegisterOnce(XRModuleCallbacks::Get().xrEarlyUpdate, &VRModuleUpdate);
}

VRModule::~VRModule()
{
    // The handlers not removed here stay registered and return early, because DestroyVRModule
    // clears s_Module before the delete.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.sceneLoadedAfterAwake.Unregister(&SceneLoaded);
    callbacks.beforeCleanupEngineGraphics.Unregister(&StopRenderingHandler);
    UnloadDevice();
}

void VRModule::RegisterBuiltinVRDevices()
{
    RegisterCardboardDevice();
    RegisterVuforiaDevice();
    // Registering "None" as a definition lets a device list ask for no device by name;
    // LoadDeviceFromList stops when it meets it.
    VRDeviceDefinition none;
    std::memset(&none, 0, sizeof(none));
    // Copying one byte less than the field leaves the last zero from the memset as terminator.
    std::strncpy(none.deviceName, kNoDevice, sizeof(none.deviceName) - 1);
    std::strncpy(none.productName, kNoDevice, sizeof(none.productName) - 1);
    GetVRPluginInterface().RegisterVRDevice(&none);
}

dynamic_array<core::string> VRModule::GetStartupDeviceList() const
{
    dynamic_array<core::string> names(kMemVR);
    if (const BuildSettings* build = GetBuildSettingsPtr())
        for (const core::string& name : build->enabledVRDevices)
            names.push_back(name);
    // With no device enabled in the build, the result is "None" alone and the command line is not
    // consulted.
    if (names.empty())
    {
        names.push_back(core::string(kNoDevice));
        return names;
    }
    const core::string value = GetFirstCommandLineArgumentValue("vrmode");
    dynamic_array<core::string> front(kMemVR);
    size_t start = 0;
    // Splits at commas and skips empty parts. "cardboard,,None" gives 0 to 9, then an empty part
    // at 10, then 11 to 15; start becomes 16, past the size of 15, and the loop ends.
    while (start <= value.size())
    {
        size_t end = value.find(',', start);
        if (end == core::string::npos)
            end = value.size();
        if (end > start)
            front.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    // The build's names follow those of the command line as fallbacks, so a name can appear twice.
    for (const core::string& name : names)
        front.push_back(name);
    return front;
}

core::string VRModule::GetStartupDeviceName() const
{
    // The list holds at least one name, so the index is valid. This is the name wanted first,
    // which need not be a known device.
    return GetStartupDeviceList()[0];
}

void VRModule::LoadDeviceFromList(const dynamic_array<core::string>& names, bool initialize)
{
    // Copied before the unload, which resets the name to "None"; the reload warning below needs
    // the old one.
    const core::string previous = m_LoadedDeviceName;
    // The unload also stores the old device's scales, which is how loading the same device again
    // finds them in m_SavedDeviceSettings.
    UnloadDevice();
    VRDevice* loaded = nullptr;
    const VRDeviceDefinition* definition = nullptr;
    const SavedDeviceSettings* saved = nullptr;
    for (const core::string& name : names)
    {
        definition = FindVRDeviceDefinition(name);
        if (definition == nullptr)
            continue;
        // "None" ends the search, so names after it are not tried.
        if (IsNoDevice(*definition))
        {
            m_LoadedDeviceName = kNoDevice;
            m_DeviceInitialized = false;
            definition = nullptr;
            break;
        }
        auto found = m_SavedDeviceSettings.find(name);
        // The pointer into the map stays good because nothing below adds or removes entries before
        // it is used.
        saved = found != m_SavedDeviceSettings.end() ? &found->second : nullptr;
        if (m_WarnOnReload && !name.empty() && StrICmp(name.c_str(), previous.c_str()) == 0)
            WarningStringMsg("Invalid request to load VR Device %s that is already loaded. This might cause the "
                             "device to unload on some device configurations.",
                             name.c_str());
        VRDevice* device = ZORVA_NEW_ALIGNED(VRDevice, kMemVR, 8)(definition);
        // Made current before Initialize, so code that runs inside it can already find the device.
        SetIVRDevice(device);
        // Without initialize, the first known name wins untested. A pending request decides
        // whether rendering starts; otherwise it does.
        if (!initialize || device->Initialize(m_LoadPending ? m_StartRenderingAfterLoad : true))
        {
            loaded = device;
            break;
        }
        // A device that fails is taken down completely before the next name is tried. If all fail,
        // the name stays "None" from the unload above.
        device->Shutdown();
        SetIVRDevice(nullptr);
        ZORVA_DELETE(device, kMemVR);
        definition = nullptr;
    }
    if (loaded != nullptr)
    {
        m_LoadedDeviceName = loaded->GetDeviceName();
        m_DeviceInitialized = initialize;
        m_NotifyScripts = true;
        if (saved != nullptr)
        {
            loaded->SetRenderScale(saved->renderScale);
            loaded->SetRenderViewportScale(saved->renderViewportScale);
        }
        if (initialize)
            FinishInitializedLoad(*loaded);
    }
    m_WarnOnReload = false;
}

void VRModule::FinishInitializedLoad(VRDevice& device)
{
    // Must run once per load: a second call would save the device's own rate as the one
    // UnloadDevice puts back.
    m_SavedTargetFrameRate = float(GetTargetFrameRate());
    m_HasSavedTargetFrameRate = true;
    SetTargetFrameRate(int32_t(device.GetRefreshRate()));
    PrintConsole("[VRDevice] Successfully created device %s.\n", m_LoadedDeviceName.c_str());
}

void VRModule::UnloadDevice()
{
    m_LoadedDeviceName = kNoDevice;
    m_DeviceInitialized = false;
    m_NotifyScripts = false;
    VRDevice* device = GetLegacyVRDevice();
    if (device == nullptr)
        return;
    // Read while the device still exists, and keyed by its own name for the next load.
    m_SavedDeviceSettings[device->GetDeviceName()] = {device->GetRenderScale(), device->GetRenderViewportScale()};
    device->Shutdown();
    // The current device may be a different object by now, such as a wrapper, and is then left in
    // place.
    if (GetIVRDevice() == device)
        SetIVRDevice(nullptr);
    // A display's shim may wrap it: nothing may forward to it once it is gone.
    ForgetPreviousVRDevice(device);
    // A device that was only created never changed the rate, so only a saved rate is put back.
    if (m_HasSavedTargetFrameRate)
    {
        SetTargetFrameRate(int32_t(m_SavedTargetFrameRate));
        m_HasSavedTargetFrameRate = false;
    }
    ZORVA_DELETE(device, kMemVR);
}

void VRModule::RequestDeviceLoad(const dynamic_array<core::string>& names, bool startRenderingAfterLoad,
                                 bool warnOnReload)
{
    IVRDevice* current = GetIVRDevice();
    if (current != nullptr && current->CannotBeUnloaded())
    {
        const core::string currentName = current->GetDeviceName();
        WarningStringMsg("VRDevice %s cannot be unloaded on this platform. Requested VRDevice %s will not be loaded.",
                         currentName.c_str(), names.empty() ? "" : names[0].c_str());
        return;
    }
    // Requests do not queue: a second one before the next Update replaces the first.
    m_LoadPending = true;
    m_RequestedDevices = names;
    m_StartRenderingAfterLoad = startRenderingAfterLoad;
    m_WarnOnReload = warnOnReload;
}

void VRModule::EnsureDeviceLoaded()
{
    VRDevice* device = GetLegacyVRDevice();
    // The early load skips unknown names, so it may have settled on a later entry than the first.
    // That device is dropped, and the whole list is tried again below.
    if (device != nullptr && device->GetDeviceName() != GetStartupDeviceName())
    {
        UnloadDevice();
        device = nullptr;
    }
    if (m_DeviceInitialized)
        return;
    if (device != nullptr)
    {
        m_DeviceInitialized = device->Initialize(m_LoadPending ? m_StartRenderingAfterLoad : true);
        // The device made before graphics is now initialised: it paces the application as a load would.
        if (m_DeviceInitialized)
        {
            FinishInitializedLoad(*device);
            return;
        }
    }
    // Also reached when Initialize failed above; the load then unloads that device and starts
    // again from the top of the list.
    LoadDeviceFromList(GetStartupDeviceList(), true);
}

void VRModule::Update()
{
    if (VRDevice* device = GetLegacyVRDevice())
    {
        // A true result from PollDevice becomes a request to quit the application.
        if (device->PollDevice())
        {
            if (InputManager* input = GetInputManagerPtr())
                input->RequestQuit(0);
        }
        else
            device->UpdatePauseRequest();
    }
    // The device is fetched anew for each step rather than kept, since a load in between deletes
    // the old one.
    if (VRDevice* device = GetLegacyVRDevice())
        device->CheckForDevice();
    if (m_LoadPending && HasGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull)
    {
        // Loading runs device code that could call RequestDeviceLoad, so the loop works on a copy
        // that such a call cannot change.
        const dynamic_array<core::string> names = m_RequestedDevices;
        LoadDeviceFromList(names, true);
    }
    // Cleared only after the load, because LoadDeviceFromList reads the flag to pick the
    // start-rendering argument. It is cleared without a usable graphics device too, so the load is
    // not retried later.
    m_LoadPending = false;
    if (m_StartRenderingAfterLoad)
        if (VRDevice* device = GetLegacyVRDevice())
        {
            if (!device->IsActive())
                device->StartRendering();
            // The flag stays set until the device reports itself active, so StartRendering is
            // tried again on each Update.
            if (device->IsActive())
                m_StartRenderingAfterLoad = false;
        }
    if (IVRDevice* device = GetIVRDevice())
    {
        device->UpdateSplashScreen();
        if (m_NotifyScripts)
        {
            // Cleared before scripts run, so a handler that gets back here does not cause a second
            // notice for the same load.
            m_NotifyScripts = false;
            NotifyScriptsOfLoadedDevice(m_LoadedDeviceName);
        }
    }
}

void CreateVRModule()
{
    if (s_Module == nullptr)
        s_Module = ZORVA_NEW(VRModule, kMemVR)();
}

void DestroyVRModule()
{
    VRModule* module = s_Module;
    // Cleared first, so handlers set off by the unload in the destructor find no module.
    s_Module = nullptr;
    if (module != nullptr)
        ZORVA_DELETE(module, kMemVR);
}

VRModule* GetVRModule()
{
    return s_Module;
}

void RequestDeviceLoad(const dynamic_array<core::string>& names, bool startRenderingAfterLoad, bool warnOnReload)
{
    if (s_Module != nullptr)
        s_Module->RequestDeviceLoad(names, startRenderingAfterLoad, warnOnReload);
}

void VRModuleUpdate()
{
    if (s_Module != nullptr)
        s_Module->Update();
}

// Only registers; the module itself is created when the initialise event fires.
void RegisterVRModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&VRModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeVRModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupVRModule, nullptr, nullptr);
}
